// Corrected copies of tables: what tallyweave-check --fix writes.
//
// A copy is made from the table as a spreadsheet saves it as a CSV in
// Shift_JIS (check/as_csv.h: UTF-8 and UTF-16 converted, tabs made commas),
// and a corrected row changes only what a person does not see, so that
// tallyweave reads it as a person reads the original:
// - no quotation marks around cells, unless a quoted cell holds a
//   separator or a line break (such a row is left as it stands);
// - a pupil's exam number and score with full-width digits, full stops and
//   typed minus signs in ASCII, and an exponent worked out into plain digits;
// - a pupil's name and code without blanks and ideographic spaces at their
//   ends;
// - a pupil's row with fewer cells than the table's four filled up with
//   empty cells at its end, where no value changes its column;
// - the columns in tallyweave's order (exam number, name, code, score, then
//   the rest), where the table holds them elsewhere and the check knows
//   which is which; a missing code becomes an empty column;
// - rows ended by CR LF, no final Ctrl-Z.
// Everything that needs a judgement stays as it is: names and codes too long
// for the report, pupils twice in a table, absent or empty scores, missing
// exam numbers, a table without names or scores.
#ifndef TALLYWEAVE_CHECK_FIX_H_
#define TALLYWEAVE_CHECK_FIX_H_

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "check/reading.h"
#include "check/table_rows.h"

namespace tw {

// Room for a corrected row: no cell grows, and padding and reordering add a
// few commas.
inline constexpr std::size_t kFixedRowBytes = kRowBytes + 2 * kRowCells + 8;

// The cells of a corrected row: cell i of the copy is cell order[i] of the
// row (kNoCell: an empty one), then every cell not named, in its order.
struct CopyOrder {
  std::array<std::size_t, kRoleCount> role_cells{0, 1, 2, 3};
  bool reorders = false;  // else the row's own order

  // The order that puts the columns of `meant` in tallyweave's.
  static CopyOrder Of(const ColumnMap& meant) { return {meant.column, true}; }
};

// `row`, a row of a Shift_JIS CSV read as `reading` with the person's
// `columns`: its corrected bytes in `out`; returns their count (without a
// line end).
std::size_t FixRow(const TableRow& row, const RowReading& reading, const ColumnMap& columns,
                   const CopyOrder& order, std::span<char, kFixedRowBytes> out);

// When a table is put in tallyweave's order, the row keeps the table's own:
// a line break in a cell spreads it over lines, or it has no name in the
// column `meant` gives the name (nobody's in any order: moving its cells
// could only make tallyweave take it for a record where it passes it over
// as it stands).
bool KeepsOrder(const TableRow& row, const ColumnMap& meant);

// `row` with its cells in `order` and nothing else changed: each cell as
// written, quotes and blanks and all; a missing exam number's cell holds
// `stand_in` (a table without exam numbers is still read pupil by pupil).
// Returns the count of bytes in `out`.
std::size_t ReorderRow(const TableRow& row, const CopyOrder& order, std::string_view stand_in,
                       std::span<char, kFixedRowBytes> out);

}  // namespace tw

#endif  // TALLYWEAVE_CHECK_FIX_H_
