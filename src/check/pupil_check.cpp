// A pupil's row on one line, against what the report will show of it: a
// row passed over or stopping the run, and a stored row whose name, code,
// exam number or score the report shows otherwise; each finding says what
// to change, and whether a corrected copy mends it.
#include <algorithm>

#include "check/checker.h"
#include "layout/fields.h"
#include "merge/merged_rows.h"
#include "textio/bytes.h"

namespace tw::checker_internal {
namespace {

// What the report's fields show of a value too wide for them.
template <int width>
constexpr std::array<char, width> Asterisks() {
  std::array<char, width> asterisks{};
  asterisks.fill('*');
  return asterisks;
}
constexpr auto kExamNumberAsterisks = Asterisks<kExamNumberWidth>();
constexpr auto kScoreAsterisks = Asterisks<kScoreWidth>();

// The lowest or the highest value the report's score field shows: -99.99
// and 999.99 for 6 columns with 2 decimals.
constexpr std::array<char, kScoreWidth> ScoreExtreme(bool lowest) {
  std::array<char, kScoreWidth> text{};
  text.fill('9');
  if (lowest) text[0] = '-';
  text[kScoreWidth - kScoreDecimals - 1] = '.';
  return text;
}
constexpr auto kLowestScore = ScoreExtreme(/*lowest=*/true);
constexpr auto kHighestScore = ScoreExtreme(/*lowest=*/false);

std::string_view TextOf(std::span<const char> text) { return {text.data(), text.size()}; }

// Said after the advice when a corrected copy follows it.
Arg FixText(bool fixable) { return fixable ? Arg(say::kFixDoesThis) : Arg(say::kNothing); }

// The byte of the line at which `cell` ends (a view into the row's text,
// whose first line is the line itself).
std::size_t EndInLine(const TableRow& row, const Cell& cell) {
  if (cell.written.data() == nullptr) return 0;  // a cell the row does not have
  return static_cast<std::size_t>(cell.written.data() - row.text.data()) + cell.written.size();
}

}  // namespace

FixedReading Checker::TryFixed(std::int32_t t, const TableRow& row, const RowReading& reading,
                               const PupilReading& pupil) {
  const TableState& table = Table(t);
  FixedReading result;
  const FixedRow fixed = FixRow(row, reading, table.columns, table.encoding, state_.fixed);
  if (fixed.unencodable != 0) return result;
  result.written = true;
  LineBuffer line;
  line.fill(' ');
  std::copy_n(state_.fixed.begin(), std::min(fixed.size, kLineLength), line.begin());
  RunCounters counters;
  const TakenLine taken = TakeLine(line, t, state_.trial_store, counters);
  result.outcome = taken.outcome;
  if (taken.outcome == LineOutcome::kStored) {
    result.differences = Compare(pupil, ShownOf(state_.trial_store, 0));
  }
  return result;
}

void Checker::CheckPupil(std::int32_t t, const TableRow& row, const RowReading& reading,
                         const TakenLine& taken, std::int32_t record_number) {
  TableState& table = Table(t);
  PupilReading pupil;
  ReadPupil(row.cells, table.columns, table.encoding, pupil);
  if (taken.outcome == LineOutcome::kStored) {
    const ShownRecord shown = ShownOf(state_.store, record_number - 1);
    NoteRecord(t, row.first_line, record_number - 1, &pupil);
    if (!Compare(pupil, shown).any()) return;
    CheckStored(t, row, pupil, record_number - 1, TryFixed(t, row, reading, pupil));
    return;
  }
  const FixedReading fixed = TryFixed(t, row, reading, pupil);
  switch (taken.outcome) {
    case LineOutcome::kPassedOver:
      CheckPassedOver(t, row, pupil, fixed);
      return;
    case LineOutcome::kMalformed:
      CheckMalformed(t, row, taken, record_number, fixed);
      return;
    case LineOutcome::kOverflow:
      if (overflow_reported_) return;
      overflow_reported_ = true;
      if (findings_->At(Kind::kStop, t, row.first_line, false)) out_.Line(say::kOverflow);
      return;
    case LineOutcome::kStored:
      return;
  }
}

void Checker::CheckPassedOver(std::int32_t t, const TableRow& row, const PupilReading& pupil,
                              const FixedReading& fixed) {
  const PersonNumber& exam = pupil.exam;
  const Arg written = TableText(t, pupil.exam_text);
  std::array<char, 64> plain{};
  const std::size_t plain_size =
      PlainNumberText(pupil.exam_text, Table(t).encoding, std::span(plain));
  const bool mended = fixed.written && fixed.outcome == LineOutcome::kStored;
  const Phrase* why = &say::kExamNotFirst;
  const Phrase* todo = &say::kWriteExamFirst;
  bool fixable = false;
  if (exam.kind == NumberKind::kEmpty) {
    why = &say::kExamEmpty;
    todo = &say::kWriteExamNumber;
  } else if (exam.kind == NumberKind::kNumber && exam.value == 0.0) {
    why = &say::kExamZero;
    todo = &say::kWriteExamNotZero;
  } else if (exam.kind == NumberKind::kNumber && mended) {
    why = &say::kExamTyped;
    todo = &say::kWriteHalfWidth;
    fixable = true;
  } else if (exam.kind != NumberKind::kNumber) {
    why = &say::kExamNotNumber;
    todo = &say::kWriteDigitsOnly;
  }
  if (!findings_->At(Kind::kPassedOver, t, row.first_line, Fixable(t, fixable))) return;
  out_.Say(say::kPassedOverStart, {TableText(t, pupil.name.text)});
  out_.Say(*why, {written});
  out_.Say(say::kPassedOverEnd);
  out_.Line(*todo, {TableText(t, std::string_view(plain.data(), plain_size))});
}

void Checker::CheckMalformed(std::int32_t t, const TableRow& row, const TakenLine& taken,
                             std::int32_t record_number, const FixedReading& fixed) {
  const bool too_few_cells = row.cells.count < kRoleCount;
  const bool mended = fixed.written && fixed.outcome != LineOutcome::kMalformed;
  const bool fixable = too_few_cells && mended;
  if (!findings_->At(Kind::kStop, t, row.first_line, Fixable(t, fixable))) return;
  if (fixable) {
    out_.Line(say::kMissingCells, {taken.comma_count, record_number});
  } else if (row.line_length[0] > kLineLength) {
    out_.Line(say::kMalformedLong,
              {static_cast<std::int64_t>(row.line_length[0]), taken.comma_count, record_number});
  } else {
    out_.Line(say::kMalformed,
              {static_cast<std::int64_t>(taken.exam_number), taken.comma_count, record_number});
  }
}

void Checker::CheckStored(std::int32_t t, const TableRow& row, const PupilReading& pupil,
                          std::int32_t slot, const FixedReading& fixed) {
  const ShownRecord shown = ShownOf(state_.store, slot);
  const Differences differences = Compare(pupil, shown);
  FieldBuffer score_buffer;
  const Arg shown_score = Arg::TableBytes(
      Shown(RenderReal(shown.score, kScoreWidth, kScoreDecimals, score_buffer)), false);
  const bool name_or_code = differences.name || differences.code;

  // Everything after a quoted separator shifts: one finding says it all.
  const bool shifted = std::any_of(
      row.cells.cell.begin(),
      row.cells.cell.begin() + static_cast<std::ptrdiff_t>(std::min(row.cells.count, kRoleCount)),
      [](const Cell& cell) { return cell.separator_inside; });
  if (shifted) {
    if (findings_->At(Kind::kShifted, t, row.first_line, false)) {
      out_.Line(say::kShifted, {TableText(t, shown.name), TableText(t, shown.code), shown_score});
    }
    return;
  }
  // Cells that reach beyond the 80 bytes tallyweave reads, or a score that
  // ends at the 80th, which the scanner drops.
  const bool cut_line =
      (row.line_length[0] > kLineLength && (EndInLine(row, *pupil.name_cell) > kLineLength ||
                                            EndInLine(row, *pupil.code_cell) > kLineLength ||
                                            EndInLine(row, *pupil.score_cell) > kLineLength)) ||
      (differences.score && EndInLine(row, *pupil.score_cell) == kLineLength);
  if (cut_line) {
    if (findings_->At(Kind::kLongLine, t, row.first_line, false)) {
      out_.Line(say::kLongLine, {static_cast<std::int64_t>(row.line_length[0]),
                                 TableText(t, shown.name), TableText(t, shown.code), shown_score});
    }
    return;
  }
  if (name_or_code) CheckNameAndCode(t, row, pupil, shown, differences, fixed);
  if (differences.exam_number) CheckExamNumber(t, row, pupil, shown, fixed);
  if (differences.score) CheckScore(t, row, pupil, shown, fixed);
}

void Checker::CheckNameAndCode(std::int32_t t, const TableRow& row, const PupilReading& pupil,
                               const ShownRecord& shown, const Differences& differences,
                               const FixedReading& fixed) {
  TableState& table = Table(t);
  const bool mended = fixed.written && fixed.outcome == LineOutcome::kStored &&
                      !fixed.differences.name && !fixed.differences.code;
  const bool name_cut = differences.name && pupil.name_cp932.size > kNameLength;
  const bool code_cut = differences.code && pupil.code_cp932.size > kCodeLength;
  if (table.encoding == TableEncoding::kUtf8 &&
      (BeyondAscii(shown.name) || BeyondAscii(shown.code))) {
    // Garbled: said once for the whole table; what a copy in Shift_JIS
    // would still cut is said here.
    table.utf8_names = true;
    if (table.first_utf8_line == 0) table.first_utf8_line = row.first_line;
    if (mended) return;
  } else if (mended) {
    // What a person does not see made the difference: quotation marks, or
    // blanks that count towards the bytes kept.
    const bool quotes = pupil.name_cell->quoted || pupil.code_cell->quoted;
    const Kind kind = quotes ? Kind::kQuotes : Kind::kBlanks;
    if (findings_->At(kind, t, row.first_line, Fixable(t, true))) {
      out_.Line(quotes ? say::kQuotes : say::kBlanksKept,
                {TableText(t, shown.name), TableText(t, shown.code)});
    }
    return;
  } else if (!name_cut && !code_cut) {
    if (findings_->At(Kind::kNameCut, t, row.first_line, false)) {
      out_.Line(say::kShownAs, {TableText(t, shown.name), TableText(t, shown.code)});
    }
    return;
  }
  // The report's name and code as a copy in Shift_JIS would show them.
  const auto kept = [](const Cp932Text& text, std::size_t width) {
    return Arg::TableBytes(text.view().substr(0, width), false);
  };
  if (name_cut && findings_->At(Kind::kNameCut, t, row.first_line, false)) {
    out_.Line(say::kNameCut,
              {TableText(t, pupil.name.text), static_cast<std::int64_t>(pupil.name_cp932.size),
               kept(pupil.name_cp932, kNameLength)});
  }
  if (code_cut && findings_->At(Kind::kCodeCut, t, row.first_line, false)) {
    out_.Line(say::kCodeCut,
              {TableText(t, pupil.code.text), static_cast<std::int64_t>(pupil.code_cp932.size),
               kept(pupil.code_cp932, kCodeLength)});
  }
}

void Checker::CheckExamNumber(std::int32_t t, const TableRow& row, const PupilReading& pupil,
                              const ShownRecord& shown, const FixedReading& fixed) {
  const PersonNumber& exam = pupil.exam;
  const Arg written = TableText(t, pupil.exam_text);
  const Arg read = static_cast<std::int64_t>(shown.exam_number);
  const bool mended =
      fixed.written && fixed.outcome == LineOutcome::kStored && !fixed.differences.exam_number;
  const bool typed = exam.full_width || exam.typed_minus || exam.exponent;
  const bool fixable = exam.kind == NumberKind::kNumber && typed && mended;
  if (!findings_->At(Kind::kExamNumber, t, row.first_line, Fixable(t, fixable))) return;
  if (!FitsExamNumberField(shown.exam_number)) {
    out_.Line(say::kExamRange,
              {written, kExamNumberWidth, Arg::ProgramText(TextOf(kExamNumberAsterisks))});
  } else if (exam.kind == NumberKind::kNumber && exam.integral && typed) {
    // What to write is said even where a copy cannot mend it (a character
    // elsewhere in the row without a Shift_JIS form).
    std::array<char, 64> plain{};
    const std::size_t size = PlainNumberText(pupil.exam_text, Table(t).encoding, plain);
    out_.Line(exam.exponent ? say::kExamExponent : say::kExamTypedRead,
              {written, read, TableText(t, {plain.data(), size}), FixText(fixable)});
  } else if (exam.kind == NumberKind::kNumber && !exam.integral) {
    out_.Line(say::kExamDecimals, {written, read});
  } else {
    out_.Line(say::kExamOther, {written, read});
  }
}

void Checker::CheckScore(std::int32_t t, const TableRow& row, const PupilReading& pupil,
                         const ShownRecord& shown, const FixedReading& fixed) {
  const PersonNumber& score = pupil.score;
  FieldBuffer buffer;
  const std::string_view rendered =
      Shown(RenderReal(shown.score, kScoreWidth, kScoreDecimals, buffer));
  const Arg written = TableText(t, pupil.score_text);
  const Arg read = Arg::TableBytes(rendered, false);
  const bool mended =
      fixed.written && fixed.outcome == LineOutcome::kStored && !fixed.differences.score;
  const bool typed = score.full_width || score.typed_minus || score.exponent;
  const bool fixable = score.kind == NumberKind::kNumber && typed && mended;
  if (!findings_->At(Kind::kScore, t, row.first_line, Fixable(t, fixable))) return;
  if (score.kind == NumberKind::kEmpty) {
    out_.Line(say::kScoreEmpty, {read});
  } else if (score.kind == NumberKind::kAbsent ||
             (score.kind == NumberKind::kText && !score.has_digit)) {
    out_.Line(say::kScoreAbsent, {written, read});
  } else if (rendered.front() == '*') {
    out_.Line(say::kScoreRange,
              {written, Arg::ProgramText(TextOf(kLowestScore)),
               Arg::ProgramText(TextOf(kHighestScore)), Arg::ProgramText(TextOf(kScoreAsterisks))});
  } else if (score.kind == NumberKind::kNumber && typed) {
    std::array<char, 64> plain{};
    const std::size_t size = PlainNumberText(pupil.score_text, Table(t).encoding, plain);
    out_.Line(score.exponent ? say::kScoreExponent : say::kScoreTyped,
              {written, read, TableText(t, {plain.data(), size}), FixText(fixable)});
  } else {
    out_.Line(say::kScoreOther, {written, read});
  }
}

}  // namespace tw::checker_internal
