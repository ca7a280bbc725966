// Corrected copies of tables: what tallyweave-check --fix writes.
//
// A corrected row changes only what a person does not see, so that
// tallyweave reads it as a person reads the original:
// - the table in CP932 (a UTF-8 table converted, when every character has a
//   CP932 form);
// - no quotation marks around cells, unless a quoted cell holds a
//   separator or a line break (such a cell is left as it stands);
// - a pupil's exam number and score with full-width digits, full stops and
//   typed minus signs in ASCII, and an exponent worked out into plain digits;
// - a pupil's name and code without blanks and ideographic spaces at their
//   ends;
// - a pupil's row with fewer than four cells filled up with empty cells;
// - cells separated by commas, rows ended by CR LF, no byte order mark and no
//   final Ctrl-Z.
// Everything that needs a judgement stays as it is: names and codes too long
// for the report, pupils twice in a table, absent or empty scores, missing
// exam numbers, the order of the columns.
#ifndef TALLYWEAVE_CHECK_FIX_H_
#define TALLYWEAVE_CHECK_FIX_H_

#include <cstddef>
#include <span>
#include <string_view>

#include "check/reading.h"
#include "check/table_rows.h"

namespace tw {

// Room for a corrected row: every character of a row becomes at most as
// long in CP932 as it was, and padding adds three commas.
inline constexpr std::size_t kFixedRowBytes = kRowBytes + 8;

struct FixedRow {
  std::size_t size = 0;  // bytes of the row, without its line end
  // The first character that has no CP932 form (0 when all have one).
  char32_t unencodable = 0;
};

// `row` read as `reading` with `columns`, in a table of `encoding`:
// its corrected bytes in `out`.
FixedRow FixRow(const TableRow& row, const RowReading& reading, const ColumnMap& columns,
                TableEncoding encoding, std::span<char, kFixedRowBytes> out);

}  // namespace tw

#endif  // TALLYWEAVE_CHECK_FIX_H_
