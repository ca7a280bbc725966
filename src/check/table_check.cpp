// One table: read as tallyweave reads it, row by row as a person sees it,
// each row sent to the check that fits it; what is noted of each stored
// record for the findings over all tables; the table's closing lines.
#include <algorithm>

#include "check/checker.h"
#include "encoding/cp932_decode.h"
#include "textio/bytes.h"

namespace tw::checker_internal {
namespace {

std::uint64_t HashBytes(std::string_view bytes) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x100000001B3u;  // FNV-1a
  }
  return hash;
}

// Why a table cannot be opened, as the run's failure report tells it, in
// the check's words. A table is opened as any file is, which meets none of
// the refusals of the report's open (a device, a file in use, a link to
// nothing): the platform's text says those. The platform's text is valid
// until its next ErrorText(), so the argument must be used at once.
Arg ReasonOf(Platform& platform, SysError error) {
  switch (RefusalOf(error)) {
    case Refusal::kNoSuchFile:
      return Arg(say::kNoSuchFile);
    case Refusal::kPermissionDenied:
      return Arg(say::kPermissionDenied);
    case Refusal::kIsDirectory:
      return Arg(say::kIsDirectory);
    case Refusal::kNotRegularFile:
    case Refusal::kInUse:
    case Refusal::kLinkToNothing:
    case Refusal::kPlatformText:
      break;
  }
  return Arg::SystemText(platform.ErrorText(error));
}

}  // namespace

FileHandle Checker::OpenTable(std::int32_t t) {
  const TableState& table = Table(t);
  // Opened as tallyweave opens it: the answer without its trailing blanks.
  const std::string_view name = TrimTrailingBlanks(View(table.answer));
  const OpenResult opened = platform_.OpenFile(name, Access::kRead, /*create=*/false);
  if (!opened.error.ok()) {
    out_.Line(say::kCannotOpen, {Arg::FileName(table.name), ReasonOf(platform_, opened.error)});
    return kNoFile;
  }
  return opened.handle;
}

bool Checker::SurveyTable(std::int32_t t) {
  TableState& table = Table(t);
  const FileHandle file = OpenTable(t);
  if (file == kNoFile) return false;
  for (;;) {
    const IoResult read = platform_.ReadFile(file, state_.survey_buffer);
    if (!read.error.ok()) {
      out_.Line(say::kCannotRead,
                {Arg::FileName(table.name), 0, Arg::SystemText(platform_.ErrorText(read.error))});
      platform_.CloseFile(file);
      return false;
    }
    if (read.bytes == 0) break;
    table.survey.Feed(std::string_view(state_.survey_buffer.data(), read.bytes));
  }
  platform_.CloseFile(file);
  table.encoding = table.survey.encoding();
  return true;
}

bool Checker::ReadTable(std::int32_t t) {
  TableState& table = Table(t);
  out_.Line(say::kTableHeading, {Arg::ProgramText(TableLetter(t)), Arg::FileName(table.name)});
  if (!SurveyTable(t)) return false;
  const FileHandle file = OpenTable(t);
  if (file == kNoFile) return false;
  const IdentifyResult identity = platform_.IdentifyFile(file);
  table.id = identity.id;
  table.identified = identity.error.ok();
  for (std::int32_t other = 1; other < t; ++other) {
    const TableState& earlier = Table(other);
    if (!table.identified || !earlier.identified || !(table.id == earlier.id)) continue;
    if (findings_->At(Kind::kSameFile, t, 0, false)) {
      out_.Line(say::kSameFile,
                {Arg::ProgramText(TableLetter(other)), Arg::FileName(earlier.name)});
    }
  }
  if (table.name.size() > kFileNameLength) {
    run_stops_ = true;
    if (findings_->At(Kind::kTableName, t, 0, false)) out_.Line(say::kTableNameTooLong);
  }

  state_.rows.Start(platform_, file, table.survey);
  while (state_.rows.Next(state_.row)) CheckRow(t, state_.row);
  platform_.CloseFile(file);
  if (!state_.rows.error().ok()) {
    out_.Line(say::kCannotRead, {Arg::FileName(table.name), table.lines,
                                 Arg::SystemText(platform_.ErrorText(state_.rows.error()))});
    return false;
  }
  FinishTable(t);
  return true;
}

void Checker::CheckRow(std::int32_t t, const TableRow& row) {
  TableState& table = Table(t);
  // tallyweave reads each line of the row as a line of its own.
  std::array<TakenLine, kRowLines> taken;
  std::array<std::int32_t, kRowLines> record_numbers{};
  bool stops = false;
  for (std::size_t l = 0; l < row.line_count; ++l) {
    taken[l] = TakeLine(row.line[l], t, state_.store, state_.counters);
    record_numbers[l] = state_.counters.nrec;
    switch (taken[l].outcome) {
      case LineOutcome::kPassedOver:
        ++table.passed_over;
        break;
      case LineOutcome::kStored:
        stored_ = state_.counters.nrec;
        break;
      case LineOutcome::kMalformed:
        stops = true;
        // The loader counted the faulty line; the lines after it are checked
        // as if it were mended.
        --state_.counters.nrec;
        break;
      case LineOutcome::kOverflow:
        stops = true;
        break;
    }
  }
  table.lines = row.first_line + static_cast<std::int32_t>(row.line_count) - 1;
  if (stops) run_stops_ = true;

  if (table.survey.tab_separated()) {
    // One finding for the whole table: at its first line that stops the run.
    for (std::size_t l = 0; l < row.line_count; ++l) {
      if (taken[l].outcome == LineOutcome::kStored) {
        NoteRecord(t, row.first_line + static_cast<std::int32_t>(l), record_numbers[l] - 1,
                   nullptr);
      }
    }
    if (stops && !table.tabs_reported) {
      table.tabs_reported = true;
      if (findings_->At(Kind::kTabs, t, 0, Fixable(t, true), /*whole_table=*/true)) {
        out_.Line(say::kTabSeparated, {row.first_line});
      }
    }
    return;
  }

  const RowReading reading = ReadRow(row.cells, table.columns, table.encoding);
  NoteUnencodable(t, row, reading);
  if (reading.kind == RowKind::kHeader) RememberHeader(t, row, reading);
  if (reading.kind != RowKind::kPupil) {
    for (std::size_t l = 0; l < row.line_count; ++l) {
      CheckNotPupil(t, row, l, taken[l], record_numbers[l]);
    }
    return;
  }
  if (!table.columns.is_default()) {
    // tallyweave reads other columns than the person: one finding says so
    // for the whole table, and nothing more is compared.
    if (!table.columns_reported) {
      table.columns_reported = true;
      if (findings_->At(Kind::kColumns, t, table.header_line, false, /*whole_table=*/true)) {
        out_.Line(say::kColumns,
                  {table.header_line,
                   TableText(t, std::string_view(table.header.data(), table.header_size))});
      }
    }
    for (std::size_t l = 0; l < row.line_count; ++l) {
      if (taken[l].outcome == LineOutcome::kStored) {
        NoteRecord(t, row.first_line + static_cast<std::int32_t>(l), record_numbers[l] - 1,
                   nullptr);
      }
    }
    return;
  }
  if (row.line_count > 1) {
    CheckLineBreak(t, row, std::span(taken.data(), row.line_count),
                   std::span(record_numbers.data(), row.line_count));
    return;
  }
  CheckPupil(t, row, reading, taken[0], record_numbers[0]);
}

void Checker::RememberHeader(std::int32_t t, const TableRow& row, const RowReading& reading) {
  if (!reading.names_columns) return;
  TableState& table = Table(t);
  table.columns = reading.columns;
  table.header_line = row.first_line;
  // The header's first four cells as written, for the message.
  table.header_size = 0;
  const auto put = [&](std::string_view bytes) {
    const std::size_t kept = std::min(bytes.size(), table.header.size() - table.header_size);
    std::copy_n(bytes.begin(), kept,
                table.header.begin() + static_cast<std::ptrdiff_t>(table.header_size));
    table.header_size += kept;
  };
  const std::size_t last = std::min<std::size_t>(row.cells.count, kRoleCount);
  for (std::size_t c = 0; c < last; ++c) {
    if (c > 0) put(", ");
    put(WithoutInvisibleEnds(row.cells.at(c).text, table.encoding).text);
  }
}

void Checker::NoteUnencodable(std::int32_t t, const TableRow& row, const RowReading& reading) {
  TableState& table = Table(t);
  if (table.encoding != TableEncoding::kUtf8) return;
  const FixedRow fixed = FixRow(row, reading, table.columns, table.encoding, state_.fixed);
  if (fixed.unencodable == 0) return;
  if (table.unencodable_count < table.unencodable.size()) {
    table.unencodable[table.unencodable_count] = {fixed.unencodable, row.first_line};
  }
  ++table.unencodable_count;
}

void Checker::CheckNotPupil(std::int32_t t, const TableRow& row, std::size_t line,
                            const TakenLine& taken, std::int32_t record_number) {
  const std::int32_t line_number = row.first_line + static_cast<std::int32_t>(line);
  const Arg number = static_cast<std::int64_t>(taken.exam_number);
  switch (taken.outcome) {
    case LineOutcome::kPassedOver:
      return;
    case LineOutcome::kMalformed:
      if (findings_->At(Kind::kStop, t, line_number, false)) {
        out_.Line(say::kMalformedNotPupil, {number, taken.comma_count, record_number});
      }
      return;
    case LineOutcome::kOverflow:
      if (overflow_reported_) return;
      overflow_reported_ = true;
      if (findings_->At(Kind::kStop, t, line_number, false)) out_.Line(say::kOverflow);
      return;
    case LineOutcome::kStored: {
      const ShownRecord shown = ShownOf(state_.store, record_number - 1);
      NoteRecord(t, line_number, record_number - 1, nullptr);
      if (findings_->At(Kind::kNotPupil, t, line_number, false)) {
        out_.Line(say::kNotPupil, {number, TableText(t, shown.name), TableText(t, shown.code)});
      }
      return;
    }
  }
}

void Checker::CheckLineBreak(std::int32_t t, const TableRow& row, std::span<const TakenLine> taken,
                             std::span<const std::int32_t> record_numbers) {
  const auto lines = static_cast<std::int64_t>(row.line_count);
  std::int32_t stopping_record = 0;
  std::int32_t stored_slot = -1;
  for (std::size_t l = 0; l < taken.size(); ++l) {
    if (taken[l].outcome == LineOutcome::kStored) {
      stored_slot = record_numbers[l] - 1;
      NoteRecord(t, row.first_line + static_cast<std::int32_t>(l), stored_slot, nullptr);
    } else if (taken[l].outcome != LineOutcome::kPassedOver && stopping_record == 0) {
      stopping_record = record_numbers[l];
    }
  }
  if (!findings_->At(Kind::kLineBreak, t, row.first_line, false)) return;
  const Visible name = WithoutInvisibleEnds(row.cells.at(1).text, Table(t).encoding);
  if (stopping_record != 0) {
    out_.Line(say::kLineBreakStops, {lines, stopping_record});
  } else if (stored_slot >= 0) {
    const ShownRecord shown = ShownOf(state_.store, stored_slot);
    out_.Line(say::kLineBreakStored, {lines, TableText(t, shown.name), TableText(t, shown.code)});
  } else {
    out_.Line(say::kLineBreakPassedOver, {lines, TableText(t, name.text)});
  }
}

void Checker::NoteRecord(std::int32_t t, std::int32_t line, std::int32_t slot,
                         const PupilReading* pupil) {
  RecordFacts& facts = state_.facts[static_cast<std::size_t>(slot)];
  facts = RecordFacts{};
  facts.line = line;
  if (pupil == nullptr) {
    // Who it is to a person is not known: it stands for its stored key.
    const ShownRecord shown = ShownOf(state_.store, slot);
    facts.person_key = facts.seen_key =
        HashBytes(shown.name) ^ (HashBytes(shown.code) * 0x9E3779B97F4A7C15u);
    return;
  }
  const TableEncoding encoding = Table(t).encoding;
  facts.pupil = true;
  facts.person_key = PersonKey(pupil->name.text, pupil->code.text, encoding);
  facts.seen_key = HashBytes(pupil->name_cp932.view()) ^
                   (HashBytes(pupil->code_cp932.view()) * 0x9E3779B97F4A7C15u);
  // Trailing blanks the store pads with anyway make no other key.
  const auto blanks = [](const Visible& visible, const Cell& cell) {
    return visible.blank_before ||
           (visible.blank_after && !TrimTrailingBlanks(cell.text).ends_with(visible.text));
  };
  facts.blank_ends =
      blanks(pupil->name, *pupil->name_cell) || blanks(pupil->code, *pupil->code_cell);
  facts.quotes = pupil->name_cell->quoted || pupil->code_cell->quoted;
  if (facts.blank_ends || facts.quotes) ++Table(t).invisible_marks;
  facts.utf8_text = encoding == TableEncoding::kUtf8 &&
                    (BeyondAscii(pupil->name.text) || BeyondAscii(pupil->code.text));
}

void Checker::SayUnencodable(std::int32_t t) {
  const TableState& table = Table(t);
  const std::size_t listed = std::min(table.unencodable_count, table.unencodable.size());
  for (std::size_t c = 0; c < listed; ++c) {
    char utf8[4];
    const std::size_t length = EncodeUtf8(table.unencodable[c].code_point, utf8);
    out_.Say(c == 0 ? say::kSpace : say::kListSeparator);
    out_.Say(say::kCharacterAtLine,
             {Arg::TableBytes({utf8, length}, true), table.unencodable[c].line});
  }
  if (table.unencodable_count > listed) {
    out_.Say(say::kListMore, {static_cast<std::int64_t>(table.unencodable_count - listed)});
  }
  out_.EndLine();
}

void Checker::FinishTable(std::int32_t t) {
  TableState& table = Table(t);
  findings_->SayMoreOfKinds(t);
  if (table.utf8_names) {
    const bool fixable = table.unencodable_count == 0;
    if (findings_->At(Kind::kEncoding, t, 0, Fixable(t, fixable))) {
      if (table.survey.byte_order_mark()) {
        out_.Say(say::kUtf8TableBom);
      } else {
        out_.Say(say::kUtf8TableFrom, {table.first_utf8_line});
      }
      out_.Line(say::kUtf8Advice, {fixable ? Arg(say::kFixDoesThis) : Arg(say::kNothing)});
      if (!fixable) {
        out_.Say(say::kListIndent);
        out_.Say(say::kNoCp932Form);
        SayUnencodable(t);
      }
    }
  }
  out_.Line(say::kTableCounts, {table.lines, state_.counters.ntab[static_cast<std::size_t>(t - 1)],
                                table.passed_over});
}

}  // namespace tw::checker_internal
