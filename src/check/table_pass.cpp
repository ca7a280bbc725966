// A row of a table, sent to the check that fits it: a pupil's row, a row of
// no pupil, a row that a line break in a cell spreads over several lines;
// and what is noted of each stored record for the findings over all
// tables.
#include "check/table_pass.h"

#include <utility>

#include "textio/bytes.h"

namespace tw::checker_internal {
namespace {

constexpr TableEncoding kCp932 = TableEncoding::kCp932;

}  // namespace

void TablePass::Report(Kind kind, std::int32_t line, bool mended, const Message& message,
                       bool stops) {
  row_reported_ = true;
  Finding finding;
  finding.kind = kind;
  finding.table = t_;
  finding.line = line;
  finding.mended_by = mended ? TableBit(t_) : 0;
  finding.stops = stops;
  finding.message = message;
  state_.findings.Add(finding);
}

void TablePass::Row(const TableRow& row, bool as_written, std::span<const LineTaken> lines) {
  row_reported_ = false;
  if (!table_.columns.judged_in_order() && HoldsValues(row.cells, kCp932)) {
    // tallyweave reads other columns than the person: one finding says so
    // for the whole table, and nothing more is compared of the rows that
    // hold its values. A title or a note above or below them is a line of
    // its own.
    for (std::size_t l = 0; l < lines.size(); ++l) {
      if (lines[l].taken.outcome == LineOutcome::kStored) {
        NoteRecord(row.first_line + static_cast<std::int32_t>(l), lines[l].record_number - 1,
                   nullptr);
      }
    }
    return;
  }
  const TableColumns& columns = table_.columns;
  const ColumnMap map = as_written && !columns.is_tallyweaves() ? columns.meant : ColumnMap{};
  const RowReading reading = ReadRow(row.cells, map, kCp932);
  if (reading.kind != RowKind::kPupil || !columns.judged_in_order()) {
    for (std::size_t l = 0; l < lines.size(); ++l) CheckNotPupil(row, l, lines[l]);
    return;
  }
  if (lines.size() > 1) {
    CheckLineBreak(row, map, lines);
    return;
  }
  CheckPupil(row, reading, lines[0]);
}

void TablePass::ReportOverflow(std::int32_t line) {
  // Tallyweave overflows where the tables as they stand hold too many
  // records. Tables read otherwise than they look may store fewer: the
  // store fills only once they are mended, and the check of the mended
  // tables tells it then.
  if (!state_.as_is.overflowed) return;
  // Every line after the 5000th would overflow: the first says it.
  if (std::exchange(state_.overflow_reported, true)) return;
  Report(Kind::kStop, line, false, Message(say::kOverflow, {}), /*stops=*/true);
}

void TablePass::CheckNotPupil(const TableRow& row, std::size_t l, const LineTaken& line) {
  const std::int32_t line_number = row.first_line + static_cast<std::int32_t>(l);
  const Arg number = static_cast<std::int64_t>(line.taken.exam_number);
  switch (line.taken.outcome) {
    case LineOutcome::kPassedOver:
      return;
    case LineOutcome::kMalformed:
      Report(Kind::kStop, line_number, false,
             Message(say::kMalformedNotPupil, {number, line.taken.comma_count, line.record_number}),
             /*stops=*/true);
      return;
    case LineOutcome::kOverflow:
      ReportOverflow(line_number);
      return;
    case LineOutcome::kStored: {
      const ShownRecord shown = ShownOf(state_.store, line.record_number - 1);
      NoteRecord(line_number, line.record_number - 1, nullptr);
      Report(Kind::kNotPupil, line_number, false,
             Message(say::kNotPupil, {number, Text(shown.name), Text(shown.code)}));
      return;
    }
  }
}

void TablePass::CheckLineBreak(const TableRow& row, const ColumnMap& map,
                               std::span<const LineTaken> lines) {
  const auto count = static_cast<std::int64_t>(row.line_count);
  std::int32_t stopping_record = 0;
  std::int32_t stored_slot = -1;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const LineOutcome outcome = lines[l].taken.outcome;
    if (outcome == LineOutcome::kStored) {
      stored_slot = lines[l].record_number - 1;
      NoteRecord(row.first_line + static_cast<std::int32_t>(l), stored_slot, nullptr);
    } else if (outcome != LineOutcome::kPassedOver && stopping_record == 0) {
      stopping_record = lines[l].record_number;
    }
  }
  if (stopping_record != 0) {
    Report(Kind::kLineBreak, row.first_line, false,
           Message(say::kLineBreakStops, {count, stopping_record}), /*stops=*/true);
  } else if (stored_slot >= 0) {
    const ShownRecord shown = ShownOf(state_.store, stored_slot);
    Report(Kind::kLineBreak, row.first_line, false,
           Message(say::kLineBreakStored, {count, Text(shown.name), Text(shown.code)}));
  } else {
    const Visible name = WithoutInvisibleEnds(row.cells.at(map.of(Role::kName)).text, kCp932);
    Report(Kind::kLineBreak, row.first_line, false,
           Message(say::kLineBreakPassedOver, {count, Text(name.text)}));
  }
}

void TablePass::NoteRecord(std::int32_t line, std::int32_t slot, const PupilReading* pupil) {
  RecordFacts& facts = state_.facts[static_cast<std::size_t>(slot)];
  // Noted as the line was read, beside it as it is.
  const std::int32_t as_is = facts.as_is;
  const bool saved_otherwise = facts.saved_otherwise;
  const bool encoded_otherwise = facts.encoded_otherwise;
  facts = RecordFacts{};
  facts.as_is = as_is;
  facts.saved_otherwise = saved_otherwise;
  facts.encoded_otherwise = encoded_otherwise;
  facts.line = line;
  if (pupil == nullptr) {
    // Who it is to a person is not known: it stands for its stored key.
    const ShownRecord shown = ShownOf(state_.store, slot);
    facts.person_key = facts.seen_key = StoredKeyHash(shown.name, shown.code);
    return;
  }
  facts.pupil = true;
  facts.person_key = PersonKey(pupil->name.text, pupil->code.text, kCp932);
  facts.seen_key = StoredKeyHash(pupil->name_cp932.view(), pupil->code_cp932.view());
  // Trailing blanks the store pads with anyway make no other key.
  const auto blanks = [](const Visible& visible, const Cell& cell) {
    return visible.blank_before ||
           (visible.blank_after && !TrimTrailingBlanks(cell.text).ends_with(visible.text));
  };
  facts.blank_ends =
      blanks(pupil->name, *pupil->name_cell) || blanks(pupil->code, *pupil->code_cell);
  facts.quotes = pupil->name_cell->quoted || pupil->code_cell->quoted;
  if (facts.blank_ends || facts.quotes) ++table_.invisible_marks;
}

}  // namespace tw::checker_internal
