// A finding of the table check as a value: what the check's passes return
// and what the writers (check/report_writers.h) turn into text for a
// person, lines for a script and data for a front end.
//
// A finding is one cause at one place: a line of a table, a whole table, or
// lines of several tables listed with it. Its message is a phrase with its
// arguments kept by value, so that a finding outlives the row it was found
// in; details that a front end may show as data (the columns a table holds,
// the characters that have no Shift_JIS form) stand beside the message.
#ifndef TALLYWEAVE_CHECK_FINDING_H_
#define TALLYWEAVE_CHECK_FINDING_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "check/kinds.h"
#include "check/reading.h"
#include "check/user_text.h"
#include "tables/record_store.h"

namespace tw {

// A set of tables, bit t - 1 for table t.
using TableSet = std::uint8_t;
static_assert(kTableCount <= 8, "TableSet: one bit per table");
constexpr TableSet TableBit(std::int32_t table) { return static_cast<TableSet>(1u << (table - 1)); }

// A phrase and its arguments, the bytes of the arguments held here.
class Message {
 public:
  static constexpr std::size_t kMaxArgs = 8;
  static constexpr std::size_t kBytes = 512;

  Message() = default;
  // Arguments beyond kMaxArgs, and bytes beyond kBytes, are dropped.
  Message(const Phrase& phrase, std::initializer_list<Arg> args);

  bool empty() const { return phrase_ == nullptr; }
  const Phrase& phrase() const { return *phrase_; }
  // The arguments, their bytes views into this message.
  std::span<const Arg> Args(std::array<Arg, kMaxArgs>& storage) const;
  // Whether two messages say the same thing but for their values: the same
  // phrase, with the same phrases among its arguments.
  bool SameCause(const Message& other) const;

 private:
  struct Stored {
    Arg::Kind kind = Arg::Kind::kNumber;
    bool utf8 = false;
    std::int64_t number = 0;
    const Phrase* phrase = nullptr;
    std::uint16_t offset = 0;
    std::uint16_t size = 0;
  };

  const Phrase* phrase_ = nullptr;
  std::array<Stored, kMaxArgs> args_{};
  std::uint8_t count_ = 0;
  std::uint16_t used_ = 0;
  std::array<char, kBytes> bytes_{};
};

// A place of a finding: a line of a table (0: the whole table), and what a
// person does not see there that makes a difference.
struct Place {
  std::int32_t table = 0;
  std::int32_t line = 0;
  bool blank_ends = false;  // blanks at the ends of the name or the code
  bool quotes = false;      // quotation marks around the name or the code
};

// The roles of a table's columns: which column tallyweave takes for each
// and which a person means (kNoColumn: none).
inline constexpr std::int8_t kNoColumn = -1;
inline constexpr std::size_t kTitleBytes = 40;

struct ColumnTitle {
  std::int8_t column = kNoColumn;  // 0-based
  std::array<char, kTitleBytes> text{};
  std::uint8_t size = 0;  // the header's words, or a value of the column, in CP932
  bool from_header = false;

  std::string_view view() const { return {text.data(), size}; }
};

struct ColumnRoles {
  std::array<ColumnTitle, kRoleCount> taken{};  // what tallyweave takes
  std::array<ColumnTitle, kRoleCount> meant{};  // what a person means
  std::int32_t columns = 0;                     // cells of the table's rows
  bool copy_reorders = false;                   // a corrected copy puts them in order
};

// Characters of a table that have no Shift_JIS form, with the line of each.
struct UnencodableCharacters {
  static constexpr std::size_t kListed = 5;
  std::array<char32_t, kListed> code_point{};
  std::array<std::int32_t, kListed> line{};
  std::int32_t count = 0;  // all of them; the first kListed are listed

  void Add(char32_t c, std::int32_t at_line) {
    if (count < static_cast<std::int32_t>(kListed)) {
      code_point[static_cast<std::size_t>(count)] = c;
      line[static_cast<std::size_t>(count)] = at_line;
    }
    ++count;
  }
};

struct Finding {
  Kind kind = Kind::kStop;
  std::int32_t table = 0;  // 1 to kTableCount; 0 over all tables and for the run
  std::int32_t line = 0;   // 0: the whole table
  TableSet mended_by = 0;  // corrected copies of these tables mend it; 0: none do
  bool stops = false;      // tallyweave stops here
  Message message;
  // Details, where the kind has them.
  const ColumnRoles* columns = nullptr;
  const UnencodableCharacters* characters = nullptr;
};

}  // namespace tw

#endif  // TALLYWEAVE_CHECK_FINDING_H_
