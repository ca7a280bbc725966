// The merged table: the end of the report and the program's main product.
//
// After a column header line, one row per examinee (matching key), in the
// order of each examinee's first record in the store: the row number, the
// name and individual code without their trailing blanks, then for each
// table, A first, the exam number and score of the examinee's record in that table (0
// and 0.00 where there is none; of two records in one table the later one),
// and the number of records joined.
//
// Every stored record joins the row of its own key whatever its exam number,
// and exam numbers are written as stored, so the table has exactly as many
// rows as there are distinct examinees. An examinee with more records than
// there are tables ends the run instead: an error line on the console, exit status 1,
// and the rows written before it stay in the report.
#ifndef TALLYWEAVE_MERGE_MERGED_ROWS_H_
#define TALLYWEAVE_MERGE_MERGED_ROWS_H_

#include <cstdint>

#include "merge/key_index.h"
#include "tables/record_store.h"
#include "textio/console.h"
#include "textio/report_file.h"

namespace tw {

// An examinee sits each examination once: a record more than there are
// tables ends the run. The row shows the number of records joined in one
// column.
inline constexpr std::int32_t kMaxRecordsPerExaminee = kTableCount;
static_assert(kMaxRecordsPerExaminee <= 9,
              "kTableCount: a row shows the number of records joined in one column (i1 in the "
              "row's layout); widen that field for ten tables or more");

// The fields of a row that show a table's exam number and score: an integer
// in 7 columns, and a real in 6 columns with 2 decimals. A value too wide
// for its field shows as asterisks; the table check judges what fits by
// these same widths.
inline constexpr int kExamNumberWidth = 7;
inline constexpr int kScoreWidth = 6;
inline constexpr int kScoreDecimals = 2;

struct TrimmedLengths {
  std::int32_t name;  // 1 to 24
  std::int32_t code;  // 1 to 10
};

// The position of the last byte other than a blank (0x20) in the name and in
// the individual code; 1 for a field of blanks only, so that a row always
// shows at least one byte between its commas.
TrimmedLengths cleng(const NameField& name, const CodeField& code);

// Writes the column header line and one row per examinee that `index`, built
// over the records of `store`, found to the report. When an examinee has
// more than kMaxRecordsPerExaminee records, writes the error line to the console and does not
// return (throws RunEnd).
void WriteMergedTable(Console& console, ReportFile& report, const RecordStore& store,
                      const KeyIndex& index);

}  // namespace tw

#endif  // TALLYWEAVE_MERGE_MERGED_ROWS_H_
