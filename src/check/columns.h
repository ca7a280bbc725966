// The columns of a table as a person reads them: which column holds the
// exam number, the name, the individual code and the score.
//
// tallyweave always takes the first four columns in that order. A person
// reads the columns by what the header calls them, with the words schools
// use (check/reading.h), or, where there is no header or its words say
// nothing, by what they hold: a column of names holds text, one of exam
// numbers whole numbers that differ row by row (rising, or of four digits
// or more), one of scores numbers and words for an absence. Without a
// header, a table is read in tallyweave's order unless what the columns
// hold says otherwise.
//
// The layout is decided once per table, from its first rows: the header
// and up to kRowsLooked rows of values after it.
#ifndef TALLYWEAVE_CHECK_COLUMNS_H_
#define TALLYWEAVE_CHECK_COLUMNS_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "check/finding.h"
#include "check/reading.h"
#include "check/table_rows.h"

namespace tw {

struct TableColumns {
  enum class Layout : std::uint8_t {
    kTallyweaves,  // the columns are where tallyweave takes them
    kOther,        // in another order, with other columns between, or too few
    kSubjects,     // a column of scores per subject or test
  };
  static constexpr std::size_t kMaxSubjects = 8;

  Layout layout = Layout::kTallyweaves;
  ColumnMap meant;  // the person's column of each role; kNoCell for none
  ColumnRoles roles;
  std::int32_t header_line = 0;  // 0: no header
  std::int32_t cells = 0;        // cells of the rows of values
  // A corrected copy can put the columns in tallyweave's order: the exam
  // number, the name and the score are known (a missing code is left empty).
  bool copy_reorders = false;
  std::array<ColumnTitle, kMaxSubjects> subjects{};
  std::size_t subject_count = 0;

  bool is_tallyweaves() const { return layout == Layout::kTallyweaves; }
  // The rows are judged in tallyweave's order: they are in it, or they are
  // put in it as the person reads them, a role the table lacks left empty.
  // A table without names is judged as a whole only.
  bool judged_in_order() const { return layout == Layout::kTallyweaves || meant.has(Role::kName); }
  // The table has no column for `role`: what the report shows for it is the
  // table's finding, not a line's.
  bool lacks(Role role) const { return layout != Layout::kTallyweaves && !meant.has(role); }
};

class ColumnSurvey {
 public:
  static constexpr std::int32_t kRowsLooked = 200;

  // The rows of the table from its first, in order; rows after enough()
  // change nothing.
  void Feed(const TableRow& row);
  bool enough() const { return value_rows_ >= kRowsLooked; }
  TableColumns Result() const;

 private:
  struct ColumnStats {
    std::int32_t filled = 0;    // cells with visible text
    std::int32_t integers = 0;  // whole numbers
    std::int32_t numbers = 0;   // numbers, whole or not, units and all
    std::int32_t absences = 0;  // words for an absence, dashes
    std::int32_t words = 0;     // text without a digit
    std::int32_t kana = 0;      // kana alone: how a name reads
    std::int32_t rising = 0;    // whole numbers above the one in the row before
    double last = 0.0;
    bool has_last = false;
    double largest = 0.0;
    std::array<std::uint32_t, 32> seen{};  // hashes of the first distinct values
    std::int32_t distinct = 0;             // saturates at seen.size()
    ColumnTitle example;                   // the first value
  };

  void FeedHeader(const TableRow& row);
  void FeedValues(const TableRow& row);
  bool NameLike(std::size_t c) const;
  bool ExamNumberLike(std::size_t c) const;
  bool ScoreLike(std::size_t c) const;
  void ByContents(ColumnMap& meant, bool header) const;
  ColumnTitle TitleOf(std::size_t column) const;

  bool header_looked_for_ = false;
  bool has_header_ = false;
  std::int32_t header_line_ = 0;
  std::array<HeaderWord, kRowCells> words_{};
  std::array<ColumnTitle, kRowCells> header_titles_{};
  std::size_t header_cells_ = 0;
  std::array<ColumnStats, kRowCells> stats_{};
  std::int32_t value_rows_ = 0;
  std::int32_t cells_ = 0;
};

// `text` (CP932) as a column's title: cut to kTitleBytes on a character's
// edge.
ColumnTitle MakeTitle(std::int8_t column, std::string_view text, bool from_header);

}  // namespace tw

#endif  // TALLYWEAVE_CHECK_COLUMNS_H_
