// A table as a spreadsheet saves it as 「CSV (コンマ区切り)」: Shift_JIS
// (CP932), cells separated by commas, read from the table's own bytes as
// they stream in. The check judges every table in this form, so that what
// it says about the rest does not change once the person has saved the table
// again as it advises; --fix copies it.
//
// - UTF-8 and UTF-16 text is converted character by character; a byte
//   order mark is dropped. A character that Shift_JIS writes two ways is
//   written the way the tables beside it write it. A character that Shift_JIS lacks becomes "?", as
//   a spreadsheet writes it, and is noted with its line.
// - A tab-separated table gets commas; a cell that holds a comma or a
//   quotation mark is quoted, as a spreadsheet writes it.
// - Line ends stay as they are: a line of the text is a line of the CSV.
//
// Storage is fixed; one source converts one table at a time.
#ifndef TALLYWEAVE_CHECK_AS_CSV_H_
#define TALLYWEAVE_CHECK_AS_CSV_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "check/finding.h"
#include "check/table_format.h"
#include "textio/line_input.h"

namespace tw {

// Marks, in a table read for the check, where a character stood that
// Shift_JIS lacks: DEL, which is no part of any Shift_JIS character and
// which no table holds for a reason.
inline constexpr char kNoShiftJisMark = '\x7F';

// Writes `line`, a line of a table read as a Shift_JIS CSV, as a UTF-8
// table holds it, after `prefix` (a byte order mark), to `out`, and returns
// the bytes written: no more than `out` holds, of whole characters. A
// character marked kNoShiftJisMark is written as three bytes, the length of
// most characters that Shift_JIS lacks.
std::size_t AsUtf8Line(std::string_view prefix, std::string_view line, std::span<char> out);

class AsCsvSource final : public ByteSource {
 public:
  // Starts converting `source`, a table of `format`, writing characters
  // of two codes as `choices` has them, and one that Shift_JIS lacks as
  // `replacement` ("?", as a spreadsheet writes it; the check reads the
  // table with kNoShiftJisMark). Characters without a Shift_JIS form are
  // noted in `unencodable` when it is given.
  void Start(ByteSource& source, const SurveyedFormat& format, const CodeChoices& choices,
             UnencodableCharacters* unencodable = nullptr, char replacement = '?');

  IoResult Fill(std::span<char> buffer) override;

  // Whether a table of `format` reads otherwise in this form.
  static bool Converts(const SurveyedFormat& format) {
    return format.format != TableFormat::kCsv || format.separated_by_tabs;
  }

 private:
  void Convert(std::string_view bytes);  // appends to the output
  void ConvertUtf8(std::string_view bytes);
  void Character(char32_t code_point);
  void Byte(char byte);  // a Shift_JIS byte, to the separator stage
  void EndCell(char ending);
  void Out(std::string_view bytes);
  void FinishInput();

  ByteSource* source_ = nullptr;
  SurveyedFormat format_;
  const CodeChoices* choices_ = nullptr;
  UnencodableCharacters* unencodable_ = nullptr;
  char replacement_ = '?';
  bool input_ended_ = false;
  SysError error_;
  std::int32_t line_ = 1;
  bool after_cr_ = false;
  bool first_character_ = true;

  // Bytes read but not yet decoded: a character cut by the end of a read.
  std::array<char, 4> pending_{};
  std::size_t pending_size_ = 0;
  std::uint16_t high_surrogate_ = 0;

  // Tab-separated tables: the cell being read.
  enum class CellState { kStart, kPlain, kQuoted, kQuoteInQuoted };
  CellState cell_state_ = CellState::kStart;
  std::array<char, 4096> cell_{};
  std::size_t cell_size_ = 0;
  bool cell_needs_quotes_ = false;

  std::array<char, 8192> input_{};
  std::array<char, 65536> output_{};
  std::size_t output_begin_ = 0;
  std::size_t output_end_ = 0;
};

}  // namespace tw

#endif  // TALLYWEAVE_CHECK_AS_CSV_H_
