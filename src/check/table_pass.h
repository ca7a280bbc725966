// The rows of one table, each read as tallyweave will read it (the table
// saved as a Shift_JIS CSV) and as a person reads it, and the findings
// where the two differ. The rows come in order; what is noted of each
// stored record serves the findings over all tables. Private to src/check/.
#ifndef TALLYWEAVE_CHECK_TABLE_PASS_H_
#define TALLYWEAVE_CHECK_TABLE_PASS_H_

#include <cstdint>
#include <span>

#include "check/checker.h"
#include "check/pupil_reading.h"

namespace tw::checker_internal {

// tallyweave's reading of a corrected row: whether it stores the row, and
// what it then shows.
struct FixedReading {
  LineOutcome outcome = LineOutcome::kPassedOver;
  Differences differences;
  ShownRecord shown;  // what the report shows of it; valid until the next row is tried
};

// One line of a row: what tallyweave does with it, and the number of the
// record it stores or stops at.
struct LineTaken {
  TakenLine taken;
  std::int32_t record_number = 0;
};

class TablePass {
 public:
  TablePass(CheckState& state, CheckOutcome& outcome, std::int32_t t)
      : state_(state), outcome_(outcome), t_(t), table_(TableOf(state, t)) {}

  // The next row, `as_written` when it is in the table's own order (not put
  // in tallyweave's); `lines` says what tallyweave does with each line.
  void Row(const TableRow& row, bool as_written, std::span<const LineTaken> lines);
  // The last row had a finding of its own.
  bool row_reported() const { return row_reported_; }

 private:
  void CheckPupil(const TableRow& row, const RowReading& reading, const LineTaken& line);
  void CheckCharacters(const TableRow& row, const PupilReading& pupil);
  void CheckNotPupil(const TableRow& row, std::size_t l, const LineTaken& line);
  void CheckLineBreak(const TableRow& row, const ColumnMap& map, std::span<const LineTaken> lines);
  void CheckPassedOver(const TableRow& row, const PupilReading& pupil, const FixedReading& fixed);
  void CheckMalformed(const TableRow& row, const LineTaken& line, const FixedReading& fixed);
  void CheckStored(const TableRow& row, const PupilReading& pupil, std::int32_t slot,
                   const FixedReading& fixed);
  void CheckNameAndCode(const TableRow& row, const PupilReading& pupil, const ShownRecord& shown,
                        const Differences& differences, const FixedReading& fixed);
  void CheckExamNumber(const TableRow& row, const PupilReading& pupil, const ShownRecord& shown,
                       const FixedReading& fixed);
  void CheckScore(const TableRow& row, const PupilReading& pupil, const ShownRecord& shown,
                  const FixedReading& fixed);
  FixedReading TryFixed(const TableRow& row, const RowReading& reading, const PupilReading& pupil);
  void NoteRecord(std::int32_t line, std::int32_t slot, const PupilReading* pupil);
  void ReportOverflow(std::int32_t line);

  // A finding at line `line` of this table.
  void Report(Kind kind, std::int32_t line, bool mended, const Message& message,
              bool stops = false);
  Arg Text(std::string_view bytes) const { return Arg::TableBytes(bytes, false); }
  bool Lacks(Role role) const { return table_.columns.lacks(role); }

  CheckState& state_;
  CheckOutcome& outcome_;
  std::int32_t t_;
  TableState& table_;
  bool row_reported_ = false;
};

}  // namespace tw::checker_internal

#endif  // TALLYWEAVE_CHECK_TABLE_PASS_H_
