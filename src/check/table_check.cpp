// One table: how it was saved, what its columns hold, and its rows, read
// as tallyweave reads the table once saved as a Shift_JIS CSV and, beside
// them, its lines as they are, which tallyweave reads today.
#include <algorithm>

#include "check/table_pass.h"
#include "encoding/cp932_decode.h"
#include "layout/bit_cast.h"
#include "textio/bytes.h"
#include "textio/line_input.h"

namespace tw::checker_internal {
namespace {

// Why a table cannot be opened, as the run's failure report tells it, in
// the check's words, and where it is no regular file, why the check does
// not read it (tallyweave does). The refusals of the report's open (a file
// in use, a link to nothing) the platform's text says. The platform's text
// is valid until its next ErrorText(), so the argument must be used at once.
Message CannotOpen(Platform& platform, std::string_view name, SysError error) {
  switch (RefusalOf(error)) {
    case Refusal::kNoSuchFile:
      return Message(say::kCannotOpen, {Arg::FileName(name), Arg(say::kNoSuchFile)});
    case Refusal::kPermissionDenied:
      return Message(say::kCannotOpen, {Arg::FileName(name), Arg(say::kPermissionDenied)});
    case Refusal::kIsDirectory:
      return Message(say::kCannotOpen, {Arg::FileName(name), Arg(say::kIsDirectory)});
    case Refusal::kNotRegularFile:
      return Message(say::kCannotOpen, {Arg::FileName(name), Arg(say::kNotRegular)});
    case Refusal::kInUse:
    case Refusal::kLinkToNothing:
    case Refusal::kPlatformText:
      break;
  }
  return Message(say::kCannotOpen,
                 {Arg::FileName(name), Arg::SystemText(platform.ErrorText(error))});
}

Message CannotRead(Platform& platform, std::string_view name, std::int32_t line, SysError error) {
  return Message(say::kCannotRead,
                 {Arg::FileName(name), line, Arg::SystemText(platform.ErrorText(error))});
}

// A finding about table `t` as a whole.
void ReportTable(CheckState& state, std::int32_t t, Kind kind, bool mended, const Message& message,
                 const ColumnRoles* columns = nullptr,
                 const UnencodableCharacters* characters = nullptr) {
  Finding finding;
  finding.kind = kind;
  finding.table = t;
  finding.mended_by = mended ? TableBit(t) : 0;
  finding.message = message;
  finding.columns = columns;
  finding.characters = characters;
  state.findings.Add(finding);
}

// A file's lines as tallyweave's line reader gives them.
class LinesOf {
 public:
  LinesOf(Platform& platform, FileHandle file, std::span<char> read_ahead)
      : source_(platform, file), reader_(read_ahead) {}
  // The next line; false at the end, or on a failure (error() tells it).
  bool Next(LineBuffer& line) {
    const LineRead read = reader_.ReadLine(source_, line);
    error_ = read.error;
    return read.error.ok() && read.outcome == ReadOutcome::kLine;
  }
  SysError error() const { return error_; }

 private:
  FileBytes source_;
  LineReader reader_;
  SysError error_;
};

// tallyweave on the table as it is: one line more. The first line that
// stops the run is noted; the lines after it are read as if it were mended,
// as the check reads them.
TakenLine SimulateLine(CheckState& state, const LineBuffer& line, std::int32_t t,
                       std::int32_t line_number) {
  Simulation& as_is = state.as_is;
  const TakenLine taken = TakeLine(line, t, as_is.store, as_is.counters);
  if (taken.outcome == LineOutcome::kMalformed || taken.outcome == LineOutcome::kOverflow) {
    if (as_is.stop.phase == StopPhase::kNone) as_is.stop = {StopPhase::kReading, t, line_number};
    if (taken.outcome == LineOutcome::kMalformed) --as_is.counters.nrec;
    if (taken.outcome == LineOutcome::kOverflow) as_is.overflowed = true;
  }
  return taken;
}

bool Stops(const TakenLine& taken) {
  return taken.outcome == LineOutcome::kMalformed || taken.outcome == LineOutcome::kOverflow;
}

// Two records show alike in the report.
bool SameRecord(const RecordStore& a, std::int32_t a_slot, const RecordStore& b,
                std::int32_t b_slot) {
  const auto i = static_cast<std::size_t>(a_slot);
  const auto j = static_cast<std::size_t>(b_slot);
  return a.name[i] == b.name[j] && a.birth[i] == b.birth[j] && a.examno[i] == b.examno[j] &&
         BitCast<std::uint32_t>(a.score[i]) == BitCast<std::uint32_t>(b.score[j]);
}

// Whether tallyweave reads `line` otherwise than it read `reference` into
// record `slot` of `store`: a reading of the line that changes what the
// report shows of it.
bool TakenOtherwise(CheckState& state, const LineBuffer& line, std::int32_t t,
                    const TakenLine& reference, const RecordStore& store, std::int32_t slot) {
  // A full store refuses both alike.
  if (reference.outcome == LineOutcome::kOverflow) return false;
  RunCounters counters;
  const TakenLine taken = TakeLine(line, t, state.trial_store, counters);
  if (taken.outcome != reference.outcome) return true;
  if (taken.outcome != LineOutcome::kStored) return false;
  return !SameRecord(store, slot, state.trial_store, 0);
}

// Whether the line `saved` (the line as the table will be saved, its
// columns as they stand) reads otherwise than `as_is`, stored in record
// `as_is_slot` as the table stands: how the table was saved changes what
// the report shows of the line.
bool SavedOtherwise(CheckState& state, const LineBuffer& saved, std::int32_t t,
                    const TakenLine& as_is, std::int32_t as_is_slot) {
  return TakenOtherwise(state, saved, t, as_is, state.as_is.store, as_is_slot);
}

// Whether `line` (a whole line of the row as the check judges it: the
// table saved as a Shift_JIS CSV, its columns in order) reads otherwise in
// UTF-8, as the table holds it, than `judged`, stored in record
// `judged_slot`: the table's encoding alone changes what the report shows
// of the line.
bool EncodedOtherwise(CheckState& state, const TableState& table, std::string_view line,
                      std::int32_t line_number, std::int32_t t, const TakenLine& judged,
                      std::int32_t judged_slot) {
  // What the loader sees of the line: its first bytes, and blanks after.
  LineBuffer in_utf8;
  in_utf8.fill(' ');
  const bool bom = table.format.byte_order_mark && line_number == 1;
  AsUtf8Line(bom ? "\xEF\xBB\xBF" : "", line, in_utf8);
  return TakenOtherwise(state, in_utf8, t, judged, state.store, judged_slot);
}

// Line `l` of `row`, whole.
std::string_view LineOf(const TableRow& row, std::size_t l) {
  std::string_view text = row.text;
  for (; l > 0; --l) {
    const std::size_t end = text.find('\n');
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return text.substr(0, text.find('\n'));
}

// Counts line `line` (none when 0) among `count` lines, whose first is
// `first`.
void CountLine(std::int32_t& count, std::int32_t& first, std::int32_t line) {
  if (line == 0) return;
  if (count++ == 0 || line < first) first = line;
}

// Reads the whole file for its format.
bool SurveyBytes(Platform& platform, CheckState& state, CheckOutcome& outcome, std::int32_t t) {
  TableState& table = TableOf(state, t);
  const FileHandle file = OpenTable(platform, table, t, outcome);
  if (file == kNoFile) return false;
  FormatSurvey survey;
  for (;;) {
    const IoResult read = platform.ReadFile(file, state.read_buffer);
    if (!read.error.ok()) {
      outcome.problem = CannotRead(platform, table.name, 0, read.error);
      outcome.problem_table = t;
      platform.CloseFile(file);
      return false;
    }
    if (read.bytes == 0) break;
    survey.Feed(std::string_view(state.read_buffer.data(), read.bytes));
  }
  platform.CloseFile(file);
  table.format = survey.Result();
  TableOutcome& shown = TableOf(outcome, t);
  shown.format = table.format.format;
  shown.separated_by_tabs = table.format.separated_by_tabs;
  return true;
}

// The lines of a file that holds no text lines as a person sees them, or
// whose lines are not a person's: tallyweave's reading alone.
bool SimulateWholeFile(Platform& platform, CheckState& state, CheckOutcome& outcome,
                       std::int32_t t) {
  const TableState& table = TableOf(state, t);
  const FileHandle file = OpenTable(platform, table, t, outcome);
  if (file == kNoFile) return false;
  LinesOf lines(platform, file, state.raw_buffer);
  LineBuffer line;
  while (lines.Next(line)) SimulateLine(state, line, t, /*line_number=*/0);
  platform.CloseFile(file);
  if (!lines.error().ok()) {
    outcome.problem = CannotRead(platform, table.name, 0, lines.error());
    outcome.problem_table = t;
    return false;
  }
  return true;
}

// `row` with its columns in tallyweave's order as the person reads them, a
// role the table lacks left empty, as a corrected copy holds it where it
// can make one; `row` itself for a table in that order already or without
// names, and for a row that keeps the table's order (see KeepsOrder).
const TableRow& InOrder(CheckState& state, const TableState& table, const TableRow& row) {
  const TableColumns& columns = table.columns;
  if (columns.is_tallyweaves() || !columns.judged_in_order() || KeepsOrder(row, columns.meant)) {
    return row;
  }
  TableRow& out = state.reordered;
  // A table without exam numbers: the line's number stands in for one, so
  // that its pupils are read as a person reads them (no finding is made of
  // the exam number it lacks).
  FixedText<16> stand_in;
  if (HoldsValues(row.cells, TableEncoding::kCp932)) stand_in.Append(row.first_line);
  const std::size_t size =
      ReorderRow(row, CopyOrder::Of(columns.meant), stand_in.view(), state.reordered_text);
  out.first_line = row.first_line;
  out.line_count = 1;
  out.incomplete = row.incomplete;
  out.text = std::string_view(state.reordered_text.data(), size);
  out.line[0].fill(' ');
  std::copy_n(out.text.begin(), std::min(size, kLineLength), out.line[0].begin());
  out.line_length[0] = size;
  SplitCells(out.text, ',', out.cells);
  return out;
}

// The table's source as a CSV in Shift_JIS, over `file`.
ByteSource& JudgedSource(CheckState& state, TableState& table, FileBytes& file) {
  if (!AsCsvSource::Converts(table.format)) return file;
  table.unencodable = {};
  state.as_csv.Start(file, table.format, state.choices, &table.unencodable, kNoShiftJisMark);
  return state.as_csv;
}

bool ReadColumns(Platform& platform, CheckState& state, CheckOutcome& outcome, std::int32_t t) {
  TableState& table = TableOf(state, t);
  const FileHandle file = OpenTable(platform, table, t, outcome);
  if (file == kNoFile) return false;
  FileBytes source(platform, file);
  state.rows.Start(JudgedSource(state, table, source), table.format.ends_with_ctrl_z);
  ColumnSurvey survey;
  while (!survey.enough() && state.rows.Next(state.row)) survey.Feed(state.row);
  platform.CloseFile(file);
  if (!state.rows.error().ok()) {
    outcome.problem = CannotRead(platform, table.name, 0, state.rows.error());
    outcome.problem_table = t;
    return false;
  }
  table.columns = survey.Result();
  return true;
}

bool ReadRows(Platform& platform, CheckState& state, CheckOutcome& outcome, std::int32_t t) {
  TableState& table = TableOf(state, t);
  TableOutcome& shown = TableOf(outcome, t);
  const FileHandle file = OpenTable(platform, table, t, outcome);
  if (file == kNoFile) return false;
  FileBytes source(platform, file);
  state.rows.Start(JudgedSource(state, table, source), table.format.ends_with_ctrl_z);
  // A converted text has a line of the CSV for each of its own lines, but
  // for UTF-16, whose bytes tallyweave cuts into other lines.
  const bool converted = AsCsvSource::Converts(table.format);
  const bool lines_correspond =
      table.format.format != TableFormat::kUtf16Le && table.format.format != TableFormat::kUtf16Be;
  FileHandle raw_file = kNoFile;
  if (converted && lines_correspond) {
    raw_file = OpenTable(platform, table, t, outcome);
    if (raw_file == kNoFile) {
      platform.CloseFile(file);
      return false;
    }
  }
  LinesOf raw(platform, raw_file, state.raw_buffer);
  TablePass pass(state, outcome, t);
  std::array<LineTaken, kRowLines> lines;
  LineBuffer raw_line;
  // A line of the row read otherwise, not stored: saved as it is, and in
  // the table's encoding.
  std::int32_t unstored_saved = 0;
  std::int32_t unstored_encoded = 0;
  const bool in_utf8 = table.format.format == TableFormat::kUtf8;
  while (state.rows.Next(state.row)) {
    unstored_saved = 0;
    unstored_encoded = 0;
    for (std::size_t l = 0; l < kRowLines; ++l) {
      state.facts[static_cast<std::size_t>(std::min<std::int32_t>(
          state.counters.nrec + static_cast<std::int32_t>(l), kStoreCapacity - 1))] = RecordFacts{};
    }
    const TableRow& as_written = state.row;
    const TableRow& row = InOrder(state, table, as_written);
    for (std::size_t l = 0; l < row.line_count; ++l) {
      const std::int32_t line_number = row.first_line + static_cast<std::int32_t>(l);
      const std::int32_t stored_before = state.counters.nrec;
      LineTaken& taken = lines[l];
      taken.taken = TakeLine(row.line[l], t, state.store, state.counters);
      taken.record_number = state.counters.nrec;
      switch (taken.taken.outcome) {
        case LineOutcome::kPassedOver:
          ++shown.passed_over;
          break;
        case LineOutcome::kStored:
          break;
        case LineOutcome::kMalformed:
          // The loader counted the faulty line; the lines after it are
          // checked as if it were mended.
          --state.counters.nrec;
          break;
        case LineOutcome::kOverflow:
          break;
      }
      if (!converted) {
        const TakenLine as_is = SimulateLine(state, as_written.line[l], t, line_number);
        if (table.first_stop_as_is == 0 && Stops(as_is)) table.first_stop_as_is = line_number;
        continue;
      }
      if (!lines_correspond || !raw.Next(raw_line)) continue;
      const std::int32_t as_is_before = state.as_is.counters.nrec;
      const TakenLine as_is = SimulateLine(state, raw_line, t, line_number);
      if (table.first_stop_as_is == 0 && Stops(as_is)) table.first_stop_as_is = line_number;
      const bool stored = taken.taken.outcome == LineOutcome::kStored;
      if (as_is.outcome == LineOutcome::kStored && stored) {
        state.facts[static_cast<std::size_t>(stored_before)].as_is = as_is_before;
      }
      const bool saved = SavedOtherwise(state, as_written.line[l], t, as_is, as_is_before);
      if (saved && Stops(as_is) && table.first_saved_stop == 0) {
        table.first_saved_stop = line_number;
      }
      const bool encoded = in_utf8 && EncodedOtherwise(state, table, LineOf(row, l), line_number, t,
                                                       taken.taken, stored_before);
      if (stored) {
        RecordFacts& facts = state.facts[static_cast<std::size_t>(stored_before)];
        facts.saved_otherwise = saved;
        facts.encoded_otherwise = encoded;
      } else {
        if (saved && unstored_saved == 0) unstored_saved = line_number;
        if (encoded && unstored_encoded == 0) unstored_encoded = line_number;
      }
    }
    shown.lines = row.first_line + static_cast<std::int32_t>(row.line_count) - 1;
    pass.Row(row, &row == &as_written, std::span<const LineTaken>(lines.data(), row.line_count));
    // How the table was saved makes the difference where the row, once
    // saved again, reads as a person reads it; a row that differs for a
    // reason of its own has its own finding.
    for (std::size_t l = 0; l < row.line_count && pass.row_reported(); ++l) {
      if (lines[l].taken.outcome == LineOutcome::kStored) {
        state.facts[static_cast<std::size_t>(lines[l].record_number - 1)].has_finding = true;
      }
    }
    if (!pass.row_reported()) {
      CountLine(table.format_lines, table.first_format_line, unstored_saved);
      CountLine(table.encoding_lines, table.first_encoding_line, unstored_encoded);
    }
  }
  if (raw_file != kNoFile) platform.CloseFile(raw_file);
  platform.CloseFile(file);
  if (!state.rows.error().ok()) {
    outcome.problem = CannotRead(platform, table.name, shown.lines, state.rows.error());
    outcome.problem_table = t;
    return false;
  }
  // A table without exam numbers stores nothing, saved as it may be.
  if (table.columns.lacks(Role::kExamNumber)) {
    shown.records = 0;
    shown.passed_over = shown.lines;
  } else {
    shown.records = state.counters.ntab[static_cast<std::size_t>(t - 1)];
  }
  if (converted && !lines_correspond) return SimulateWholeFile(platform, state, outcome, t);
  return true;
}

// The whole-table findings of how table `t` was saved.
void ReportFormat(CheckState& state, std::int32_t t) {
  TableState& table = TableOf(state, t);
  const bool encodable = table.unencodable.count == 0;
  const Arg fix = encodable ? Arg(say::kFixDoesThis) : Arg(say::kNothing);
  const UnencodableCharacters* characters = encodable ? nullptr : &table.unencodable;
  switch (table.format.format) {
    case TableFormat::kCsv:
      break;
    case TableFormat::kUtf8:
      // The encoding matters where it alone makes a line read otherwise;
      // a table of ASCII only may still be separated by tabs.
      if (table.encoding_lines == 0) break;
      ReportTable(state, t, Kind::kEncoding, encodable,
                  Message(say::kUtf8Table,
                          {Arg(table.format.byte_order_mark ? say::kWithBom : say::kFromLine), fix,
                           table.first_encoding_line}),
                  nullptr, characters);
      return;  // the tabs go with it: saving as a CSV mends both
    case TableFormat::kUtf16Le:
    case TableFormat::kUtf16Be:
      ReportTable(state, t, Kind::kEncoding, encodable, Message(say::kUtf16Table, {fix}), nullptr,
                  characters);
      return;
    case TableFormat::kXlsx:
    case TableFormat::kOds:
    case TableFormat::kZip:
    case TableFormat::kXls:
      return;
  }
  // Where tallyweave stops at a line that reads well saved again, the report
  // is lost for how the table was saved, whatever else the line has.
  if (table.format.separated_by_tabs && (table.format_lines > 0 || table.first_saved_stop != 0)) {
    ReportTable(state, t, Kind::kTabs, true,
                table.first_stop_as_is != 0 ? Message(say::kTabSeparated, {table.first_stop_as_is})
                                            : Message(say::kTabSeparatedPassed, {}));
  }
}

const Phrase& WorkbookName(TableFormat format) {
  switch (format) {
    case TableFormat::kXlsx:
      return say::kXlsx;
    case TableFormat::kOds:
      return say::kOds;
    case TableFormat::kXls:
      return say::kXls;
    default:
      return say::kZip;
  }
}

// The column meant for `role`, for the advice: its title in a header,
// else its number.
Arg MeantColumn(const ColumnRoles& roles, Role role, bool header) {
  const ColumnTitle& title = roles.meant[static_cast<std::size_t>(role)];
  if (header) return Arg::TableBytes(title.view(), false);
  return Arg(static_cast<std::int64_t>(title.column) + 1);
}

void ReportColumns(CheckState& state, std::int32_t t) {
  TableState& table = TableOf(state, t);
  const TableColumns& columns = table.columns;
  switch (columns.layout) {
    case TableColumns::Layout::kTallyweaves:
      return;
    case TableColumns::Layout::kSubjects: {
      // The subjects' titles, as the table writes them, each with its
      // separator.
      constexpr std::size_t kListBytes = TableColumns::kMaxSubjects * (kTitleBytes + 2);
      std::array<char, kListBytes> list{};
      std::size_t size = 0;
      const std::size_t listed = std::min(columns.subject_count, columns.subjects.size());
      for (std::size_t s = 0; s < listed; ++s) {
        if (s > 0) {
          list[size++] = '\x81';  // 、
          list[size++] = '\x41';
        }
        const std::string_view title = columns.subjects[s].view();
        std::copy(title.begin(), title.end(), list.begin() + static_cast<std::ptrdiff_t>(size));
        size += title.size();
      }
      ReportTable(state, t, Kind::kSubjects, false,
                  Message(say::kSubjects, {Arg::TableBytes({list.data(), size}, false)}));
      return;
    }
    case TableColumns::Layout::kOther:
      break;
  }
  const ColumnRoles& roles = columns.roles;
  const bool header = columns.header_line != 0;
  const bool code = columns.meant.has(Role::kCode);
  const Phrase* advice = header
                             ? (code ? &say::kPutInOrder : &say::kPutInOrderNoCode)
                             : (code ? &say::kPutInOrderByNumber : &say::kPutInOrderByNumberNoCode);
  if (!columns.meant.has(Role::kName)) {
    advice = &say::kNoNameColumn;
  } else if (!columns.meant.has(Role::kScore)) {
    advice = &say::kNoScoreColumn;
  } else if (!columns.meant.has(Role::kExamNumber)) {
    advice = &say::kNoExamColumn;
  }
  const bool few = columns.cells < static_cast<std::int32_t>(kRoleCount);
  const bool mended = columns.copy_reorders;
  ReportTable(
      state, t, Kind::kColumns, mended,
      Message(few ? say::kColumnsFew : say::kColumnsOther,
              {Arg(*advice), MeantColumn(roles, Role::kExamNumber, header),
               MeantColumn(roles, Role::kName, header), MeantColumn(roles, Role::kCode, header),
               MeantColumn(roles, Role::kScore, header),
               Arg(mended ? say::kFixDoesThis : say::kNothing), columns.cells}),
      &roles);
}

}  // namespace

void ReportFormats(CheckState& state, const CheckOutcome& outcome) {
  // The stored lines read otherwise as they are, without a finding of
  // their own.
  for (std::int32_t r = 0; r < state.counters.nrec && r < kStoreCapacity; ++r) {
    const RecordFacts& facts = state.facts[static_cast<std::size_t>(r)];
    if (facts.has_finding) continue;
    TableState& table = TableOf(state, state.store.tableno[static_cast<std::size_t>(r)]);
    if (facts.saved_otherwise) CountLine(table.format_lines, table.first_format_line, facts.line);
    if (facts.encoded_otherwise) {
      CountLine(table.encoding_lines, table.first_encoding_line, facts.line);
    }
  }
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
    if (!IsBinary(TableOf(state, t).format.format)) ReportFormat(state, t);
  }
}

FileHandle OpenTable(Platform& platform, const TableState& table, std::int32_t t,
                     CheckOutcome& outcome) {
  // Only a regular file: a pipe would be read once, and a FIFO waited on.
  const OpenResult opened = platform.OpenRegularFile(AnsweredFileName(table.answer));
  if (!opened.error.ok()) {
    outcome.problem = CannotOpen(platform, table.name, opened.error);
    outcome.problem_table = t;
    return kNoFile;
  }
  return opened.handle;
}

bool SurveyTable(Platform& platform, CheckState& state, CheckOutcome& outcome, std::int32_t t) {
  if (!SurveyBytes(platform, state, outcome, t)) return false;
  const SurveyedFormat& format = TableOf(state, t).format;
  if (format.format == TableFormat::kCsv) state.choices.Add(format.choices);
  return true;
}

bool ReadTable(Platform& platform, CheckState& state, CheckOutcome& outcome, std::int32_t t) {
  TableState& table = TableOf(state, t);
  // The file's identity, for a table given twice.
  const FileHandle file = OpenTable(platform, table, t, outcome);
  if (file == kNoFile) return false;
  const IdentifyResult identity = platform.IdentifyFile(file);
  platform.CloseFile(file);
  table.id = identity.id;
  table.identified = identity.error.ok();
  for (std::int32_t other = 1; other < t; ++other) {
    const TableState& earlier = TableOf(state, other);
    if (!table.identified || !earlier.identified || !(table.id == earlier.id)) continue;
    ReportTable(state, t, Kind::kSameFile, false,
                Message(say::kSameFile,
                        {Arg::ProgramText(TableLetter(other)), Arg::FileName(earlier.name)}));
  }
  if (table.name.size() > kFileNameLength) {
    Finding finding;
    finding.kind = Kind::kTableName;
    finding.table = t;
    finding.stops = true;
    finding.message = Message(say::kTableNameTooLong, {});
    state.findings.Add(finding);
  }
  TableOutcome& shown = TableOf(outcome, t);
  if (IsBinary(table.format.format)) {
    ReportTable(state, t, Kind::kWorkbook, false,
                Message(say::kWorkbook, {Arg(WorkbookName(table.format.format))}));
    if (!SimulateWholeFile(platform, state, outcome, t)) return false;
    shown.read = true;
    return true;
  }
  if (!ReadColumns(platform, state, outcome, t)) return false;
  if (!ReadRows(platform, state, outcome, t)) return false;
  ReportColumns(state, t);
  shown.read = true;
  return true;
}

}  // namespace tw::checker_internal
