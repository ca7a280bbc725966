// A pupil's row on one line, against what the report will show of it: a
// row passed over or stopping the run, and a stored row whose name, code,
// exam number or score the report shows otherwise; each finding says what
// to change, and whether a corrected copy mends it.
#include <algorithm>

#include "check/table_pass.h"
#include "layout/fields.h"
#include "merge/merged_rows.h"
#include "textio/bytes.h"

namespace tw::checker_internal {
namespace {

constexpr TableEncoding kCp932 = TableEncoding::kCp932;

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

FixedReading TablePass::TryFixed(const TableRow& row, const RowReading& reading,
                                 const PupilReading& pupil) {
  FixedReading result;
  const std::size_t size = FixRow(row, reading, ColumnMap{}, CopyOrder{}, state_.fixed);
  LineBuffer line;
  line.fill(' ');
  std::copy_n(state_.fixed.begin(), std::min(size, kLineLength), line.begin());
  RunCounters counters;
  const TakenLine taken = TakeLine(line, t_, state_.trial_store, counters);
  result.outcome = taken.outcome;
  if (taken.outcome == LineOutcome::kStored) {
    result.shown = ShownOf(state_.trial_store, 0);
    result.differences = Compare(pupil, result.shown);
  }
  return result;
}

// A name or code with a character Shift_JIS lacks, marked where it stood:
// the report shows "?" there, which a person does not read.
void TablePass::CheckCharacters(const TableRow& row, const PupilReading& pupil) {
  const auto report = [&](std::string_view text, const Phrase& which) {
    if (text.find(kNoShiftJisMark) == std::string_view::npos) return;
    std::array<char, kRowBytes> shown{};
    const std::size_t size = std::min(text.size(), shown.size());
    std::replace_copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size), shown.begin(),
                      kNoShiftJisMark, '?');
    Report(Kind::kNoShiftJis, row.first_line, false,
           Message(say::kNoShiftJisCharacter, {Arg(which), Text({shown.data(), size})}));
  };
  report(pupil.name.text, say::kTheName);
  report(pupil.code.text, say::kTheCode);
}

void TablePass::CheckPupil(const TableRow& row, const RowReading& reading, const LineTaken& line) {
  PupilReading pupil;
  ReadPupil(row.cells, ColumnMap{}, kCp932, pupil);
  CheckCharacters(row, pupil);
  const std::int32_t slot = line.record_number - 1;
  if (line.taken.outcome == LineOutcome::kStored) {
    NoteRecord(row.first_line, slot, &pupil);
    if (!Compare(pupil, ShownOf(state_.store, slot)).any()) return;
    CheckStored(row, pupil, slot, TryFixed(row, reading, pupil));
    return;
  }
  const FixedReading fixed = TryFixed(row, reading, pupil);
  switch (line.taken.outcome) {
    case LineOutcome::kPassedOver:
      // A table without exam numbers: its finding says so.
      if (!Lacks(Role::kExamNumber)) CheckPassedOver(row, pupil, fixed);
      return;
    case LineOutcome::kMalformed:
      CheckMalformed(row, line, fixed);
      return;
    case LineOutcome::kOverflow:
      ReportOverflow(row.first_line);
      return;
    case LineOutcome::kStored:
      return;
  }
}

void TablePass::CheckPassedOver(const TableRow& row, const PupilReading& pupil,
                                const FixedReading& fixed) {
  const PersonNumber& exam = pupil.exam;
  std::array<char, 64> plain{};
  const std::size_t plain_size = PlainNumberText(pupil.exam_text, kCp932, std::span(plain));
  const bool mended = fixed.outcome == LineOutcome::kStored;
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
  Report(Kind::kPassedOver, row.first_line, fixable,
         Message(say::kPassedOver, {Text(pupil.name.text), Arg(*why), Arg(*todo),
                                    Text(pupil.exam_text), Text({plain.data(), plain_size})}));
}

void TablePass::CheckMalformed(const TableRow& row, const LineTaken& line,
                               const FixedReading& fixed) {
  const bool too_few_cells = row.cells.count < kRoleCount;
  const bool mended = fixed.outcome != LineOutcome::kMalformed;
  const bool fixable = too_few_cells && mended;
  const std::int32_t record = line.record_number;
  const std::int32_t commas = line.taken.comma_count;
  if (fixable) {
    Report(Kind::kStop, row.first_line, true, Message(say::kMissingCells, {commas, record}),
           /*stops=*/true);
  } else if (row.line_length[0] > kLineLength) {
    Report(Kind::kStop, row.first_line, false,
           Message(say::kMalformedLong,
                   {static_cast<std::int64_t>(row.line_length[0]), commas, record}),
           /*stops=*/true);
  } else {
    Report(Kind::kStop, row.first_line, false,
           Message(say::kMalformed,
                   {static_cast<std::int64_t>(line.taken.exam_number), commas, record}),
           /*stops=*/true);
  }
}

void TablePass::CheckStored(const TableRow& row, const PupilReading& pupil, std::int32_t slot,
                            const FixedReading& fixed) {
  const ShownRecord shown = ShownOf(state_.store, slot);
  const Differences differences = Compare(pupil, shown);
  if (!differences.any()) return;
  FieldBuffer score_buffer;
  const Arg shown_score = Arg::TableBytes(
      Shown(RenderReal(shown.score, kScoreWidth, kScoreDecimals, score_buffer)), false);

  // Everything after a quoted separator shifts: one finding says it all.
  const bool shifted = std::any_of(
      row.cells.cell.begin(),
      row.cells.cell.begin() + static_cast<std::ptrdiff_t>(std::min(row.cells.count, kRoleCount)),
      [](const Cell& cell) { return cell.separator_inside; });
  if (shifted) {
    Report(Kind::kShifted, row.first_line, false,
           Message(say::kShifted, {Text(shown.name), Text(shown.code), shown_score}));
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
    Report(Kind::kLongLine, row.first_line, false,
           Message(say::kLongLine, {static_cast<std::int64_t>(row.line_length[0]), Text(shown.name),
                                    Text(shown.code), shown_score}));
    return;
  }
  // What the table lacks, its finding says.
  Differences own = differences;
  own.code = own.code && !Lacks(Role::kCode);
  own.exam_number = own.exam_number && !Lacks(Role::kExamNumber);
  own.score = own.score && !Lacks(Role::kScore);
  if (own.name || own.code) CheckNameAndCode(row, pupil, shown, own, fixed);
  if (own.exam_number) CheckExamNumber(row, pupil, shown, fixed);
  if (own.score) CheckScore(row, pupil, shown, fixed);
}

void TablePass::CheckNameAndCode(const TableRow& row, const PupilReading& pupil,
                                 const ShownRecord& shown, const Differences& differences,
                                 const FixedReading& fixed) {
  const bool fixed_stored = fixed.outcome == LineOutcome::kStored;
  const bool mended = fixed_stored && !fixed.differences.name && !fixed.differences.code;
  // What a person does not see made a difference: quotation marks, or
  // blanks that count towards the bytes kept, which a copy drops. The
  // report's values are shown exactly, quotation marks and cut characters
  // included.
  const bool quotes = pupil.name_cell->quoted || pupil.code_cell->quoted;
  const bool copy_changes =
      fixed_stored && (fixed.shown.name != shown.name || fixed.shown.code != shown.code);
  if (copy_changes) {
    Report(quotes ? Kind::kQuotes : Kind::kBlanks, row.first_line, true,
           Message(quotes ? say::kQuotes : say::kBlanksKept, {Text(shown.name), Text(shown.code)}));
    if (mended) return;
  }
  // What a copy leaves: a name or code longer than the report keeps.
  const bool name_cut = differences.name && pupil.name_cp932.size > kNameLength;
  const bool code_cut = differences.code && pupil.code_cp932.size > kCodeLength;
  if (!name_cut && !code_cut) {
    if (!copy_changes) {
      Report(Kind::kNameCut, row.first_line, false,
             Message(say::kShownAs, {Text(shown.name), Text(shown.code)}));
    }
    return;
  }
  if (name_cut) {
    Report(Kind::kNameCut, row.first_line, false,
           Message(say::kNameCut,
                   {Text(pupil.name.text), static_cast<std::int64_t>(pupil.name_cp932.size),
                    Text(shown.name)}));
  }
  if (code_cut) {
    Report(Kind::kCodeCut, row.first_line, false,
           Message(say::kCodeCut,
                   {Text(pupil.code.text), static_cast<std::int64_t>(pupil.code_cp932.size),
                    Text(shown.code)}));
  }
}

void TablePass::CheckExamNumber(const TableRow& row, const PupilReading& pupil,
                                const ShownRecord& shown, const FixedReading& fixed) {
  const PersonNumber& exam = pupil.exam;
  const Arg written = Text(pupil.exam_text);
  const Arg read = static_cast<std::int64_t>(shown.exam_number);
  const bool mended = fixed.outcome == LineOutcome::kStored && !fixed.differences.exam_number;
  const bool typed = exam.full_width || exam.typed_minus || exam.exponent;
  const bool fixable = exam.kind == NumberKind::kNumber && typed && mended;
  if (!FitsExamNumberField(shown.exam_number)) {
    Report(Kind::kExamNumber, row.first_line, fixable,
           Message(say::kExamRange,
                   {written, kExamNumberWidth, Arg::ProgramText(TextOf(kExamNumberAsterisks))}));
  } else if (exam.kind == NumberKind::kNumber && exam.integral && typed) {
    // What to write is said even where a copy cannot mend it.
    std::array<char, 64> plain{};
    const std::size_t size = PlainNumberText(pupil.exam_text, kCp932, plain);
    Report(Kind::kExamNumber, row.first_line, fixable,
           Message(exam.exponent ? say::kExamExponent : say::kExamTypedRead,
                   {written, read, Text({plain.data(), size}), FixText(fixable)}));
  } else if (exam.kind == NumberKind::kNumber && !exam.integral) {
    Report(Kind::kExamNumber, row.first_line, false, Message(say::kExamDecimals, {written, read}));
  } else {
    Report(Kind::kExamNumber, row.first_line, false, Message(say::kExamOther, {written, read}));
  }
}

void TablePass::CheckScore(const TableRow& row, const PupilReading& pupil, const ShownRecord& shown,
                           const FixedReading& fixed) {
  const PersonNumber& score = pupil.score;
  FieldBuffer buffer;
  const std::string_view rendered =
      Shown(RenderReal(shown.score, kScoreWidth, kScoreDecimals, buffer));
  const Arg written = Text(pupil.score_text);
  const Arg read = Arg::TableBytes(rendered, false);
  const bool mended = fixed.outcome == LineOutcome::kStored && !fixed.differences.score;
  const bool typed = score.full_width || score.typed_minus || score.exponent;
  const bool fixable = score.kind == NumberKind::kNumber && typed && mended;
  const auto report = [&](const Message& message) {
    Report(Kind::kScore, row.first_line, fixable, message);
  };
  if (score.kind == NumberKind::kEmpty) {
    report(Message(say::kScoreEmpty, {read}));
  } else if (score.kind == NumberKind::kAbsent) {
    report(Message(say::kScoreAbsent, {written, read}));
  } else if (score.kind == NumberKind::kText && !score.has_digit) {
    report(Message(say::kScoreNoNumber, {written, read}));
  } else if (rendered.front() == '*') {
    report(Message(say::kScoreRange, {written, Arg::ProgramText(TextOf(kLowestScore)),
                                      Arg::ProgramText(TextOf(kHighestScore)),
                                      Arg::ProgramText(TextOf(kScoreAsterisks))}));
  } else if (score.kind == NumberKind::kNumber && typed) {
    std::array<char, 64> plain{};
    const std::size_t size = PlainNumberText(pupil.score_text, kCp932, plain);
    report(Message(score.exponent ? say::kScoreExponent : say::kScoreTyped,
                   {written, read, Text({plain.data(), size}), FixText(fixable)}));
  } else if (score.kind == NumberKind::kNumber && score.decimals > kScoreDecimals) {
    report(Message(say::kScoreDecimals, {written, read}));
  } else {
    report(Message(say::kScoreOther, {written, read}));
  }
}

}  // namespace tw::checker_internal
