#include "check/check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check/findings.h"
#include "check/fix.h"
#include "check/names.h"
#include "check/phrases.h"
#include "check/reading.h"
#include "check/table_rows.h"
#include "check/user_text.h"
#include "encoding/cp932_decode.h"
#include "layout/fields.h"
#include "merge/key_index.h"
#include "merge/merged_rows.h"
#include "run/report_name.h"
#include "tables/loader.h"
#include "tables/record_store.h"
#include "textio/buffers.h"
#include "textio/bytes.h"
#include "textio/file_unit.h"
#include "textio/line_input.h"

namespace tw {
namespace {

namespace say = phrases;
using say::Kind;

// Places listed in one finding about several lines.
constexpr std::size_t kListedPlaces = 6;
// Characters without a CP932 form listed for a table.
constexpr std::size_t kListedCharacters = 5;
// Bytes of a header row kept to show the order of its columns.
constexpr std::size_t kHeaderBytes = 160;

// ---------------------------------------------------------------------------
// Storage, sized at the start and never grown.

// What the findings over all tables need of each stored record.
struct RecordFacts {
  std::int32_t line = 0;
  bool pupil = false;  // a pupil's row to a person (and read in the default columns)
  // Who the pupil is to a person, and the name and code exactly as seen.
  std::uint64_t person_key = 0;
  std::uint64_t seen_key = 0;
  bool blank_ends = false;  // blanks or ideographic spaces at the ends made it into the store
  bool quotes = false;      // quotation marks made it into the store
  bool utf8_text = false;   // the name or code is UTF-8 beyond ASCII
};

struct UnencodableCharacter {
  char32_t code_point = 0;
  std::int32_t line = 0;
};

struct TableState {
  FileNameBuffer answer{};  // the name as tallyweave's answer buffer holds it
  std::string_view name;    // the argument, as given
  FileId id;
  bool identified = false;  // `id` is known
  TableSurvey survey;
  TableEncoding encoding = TableEncoding::kCp932;
  ColumnMap columns;
  std::int32_t header_line = 0;
  std::array<char, kHeaderBytes> header{};
  std::size_t header_size = 0;
  bool columns_reported = false;
  bool tabs_reported = false;
  std::int32_t lines = 0;
  std::int32_t passed_over = 0;
  std::int32_t first_utf8_line = 0;  // the first line a person reads otherwise in CP932
  bool utf8_names = false;           // a pupil's name or code comes out garbled
  std::array<UnencodableCharacter, kListedCharacters> unencodable{};
  std::size_t unencodable_count = 0;
  std::int32_t fixable_findings = 0;  // findings a corrected copy of this table mends
  // Pupils whose stored name or code holds what a copy drops (blanks at the
  // ends, quotation marks): alone they may differ from nobody, but once
  // another table is corrected they would.
  std::int32_t invisible_marks = 0;
};

struct CheckState {
  RecordStore store;
  RunCounters counters;
  KeyIndex index;
  std::array<RecordFacts, kStoreCapacity> facts;
  std::array<std::int16_t, kStoreCapacity> key_of;     // key number of each record
  std::array<std::int16_t, kStoreCapacity> by_person;  // records ordered by person key
  std::array<std::int16_t, kStoreCapacity> group_starts;
  // The records of one key, and of one key in one table.
  std::array<std::int16_t, kStoreCapacity> key_records;
  std::array<std::int16_t, kStoreCapacity> table_records;
  std::array<std::int16_t, kStoreCapacity> mixed;
  std::array<TableState, kTableCount> tables;
  TableRows rows;
  TableRow row;
  // A corrected row, and the store in which tallyweave's reading of it is
  // tried without touching the run's.
  std::array<char, kFixedRowBytes> fixed;
  RecordStore trial_store;
  std::array<char, 8192> survey_buffer;
  std::array<char, 8192> copy_buffer;
  std::array<std::array<char, kFileNameLength + 16>, kTableCount> copy_names;
};

CheckState& State() {
  static CheckState state;
  return state;
}

class ConsoleSource : public ByteSource {
 public:
  explicit ConsoleSource(Platform& platform) : platform_(platform) {}
  IoResult Fill(std::span<char> buffer) override { return platform_.ReadStandardInput(buffer); }

 private:
  Platform& platform_;
};

std::uint64_t HashBytes(std::string_view bytes) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x100000001B3u;  // FNV-1a
  }
  return hash;
}

bool BeyondAscii(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
}

std::string_view Shown(std::string_view rendered) {
  return rendered.substr(std::min(rendered.find_first_not_of(' '), rendered.size()));
}

bool FitsExamNumberField(std::int32_t exam_number) {
  FieldBuffer buffer;
  return RenderInteger(exam_number, kExamNumberWidth, buffer).front() != '*';
}

// ---------------------------------------------------------------------------
// A pupil's row as a person reads it, and as the report will show it.

// A text of a pupil in CP932, as the report would hold it if it showed
// what a person reads: the table's own bytes when it is CP932, else their
// conversion, of which the first bytes are kept (enough to compare with
// and to show what the report keeps of a long name).
struct Cp932Text {
  std::string_view text;  // CP932 bytes: the table's, or the first of `converted`
  std::size_t size = 0;   // bytes of the whole conversion
  bool encodable = true;
  std::array<char, 64> converted;

  std::string_view view() const { return text; }
  bool complete() const { return size == text.size(); }
};

void ConvertToCp932(std::string_view text, TableEncoding encoding, Cp932Text& result) {
  result.size = 0;
  result.encodable = true;
  if (encoding == TableEncoding::kCp932) {
    result.text = text;
    result.size = text.size();
    return;
  }
  std::size_t kept = 0;
  const auto put = [&](char byte) {
    if (kept < result.converted.size()) result.converted[kept++] = byte;
    ++result.size;
  };
  while (!text.empty()) {
    const TableCharacter character = NextCharacter(text, encoding);
    text.remove_prefix(character.length);
    const std::uint32_t code = character.code_point == 0 ? 0 : Cp932CodeOf(character.code_point);
    if (code == 0) {
      result.encodable = false;
      continue;
    }
    if (code > 0xFF) put(static_cast<char>(code >> 8));
    put(static_cast<char>(code));
  }
  result.text = std::string_view(result.converted.data(), kept);
}

struct PupilReading {
  const Cell* exam_cell = nullptr;
  const Cell* name_cell = nullptr;
  const Cell* code_cell = nullptr;
  const Cell* score_cell = nullptr;
  Visible name;
  Visible code;
  Cp932Text name_cp932;
  Cp932Text code_cp932;
  std::string_view exam_text;  // visible
  std::string_view score_text;
  PersonNumber exam;
  PersonNumber score;
};

void ReadPupil(const Cells& cells, const ColumnMap& columns, TableEncoding encoding,
               PupilReading& pupil) {
  pupil.exam_cell = &cells.at(columns.of(Role::kExamNumber));
  pupil.name_cell = &cells.at(columns.of(Role::kName));
  pupil.code_cell = &cells.at(columns.of(Role::kCode));
  pupil.score_cell = &cells.at(columns.of(Role::kScore));
  pupil.name = WithoutInvisibleEnds(pupil.name_cell->text, encoding);
  pupil.code = WithoutInvisibleEnds(pupil.code_cell->text, encoding);
  ConvertToCp932(pupil.name.text, encoding, pupil.name_cp932);
  ConvertToCp932(pupil.code.text, encoding, pupil.code_cp932);
  pupil.exam_text = WithoutInvisibleEnds(pupil.exam_cell->text, encoding).text;
  pupil.score_text = WithoutInvisibleEnds(pupil.score_cell->text, encoding).text;
  pupil.exam = ReadNumber(pupil.exam_text, encoding);
  pupil.score = ReadNumber(pupil.score_text, encoding);
}

// What the report shows of one record.
struct ShownRecord {
  std::string_view name;  // as stored, without trailing blanks
  std::string_view code;
  std::int32_t exam_number = 0;
  float score = 0.0f;
};

ShownRecord ShownOf(const RecordStore& store, std::int32_t slot) {
  const auto at = static_cast<std::size_t>(slot);
  return {TrimTrailingBlanks(View(store.name[at])), TrimTrailingBlanks(View(store.birth[at])),
          store.examno[at], store.score[at]};
}

struct Differences {
  bool name = false;
  bool code = false;
  bool exam_number = false;
  bool score = false;

  bool any() const { return name || code || exam_number || score; }
};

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

constexpr float PowerOfTen(int exponent) {
  return exponent == 0 ? 1.0f : 10 * PowerOfTen(exponent - 1);
}

// Scores between these fit the report's score field whatever their
// decimals: -99 and 999 for 6 columns with 2 decimals.
constexpr float kScoresPlainlyFitAbove = 1 - PowerOfTen(kScoreWidth - kScoreDecimals - 2);
constexpr float kScoresPlainlyFitBelow = PowerOfTen(kScoreWidth - kScoreDecimals - 1) - 1;

bool ScoreShownAsRead(float score, const PersonNumber& read) {
  if (read.kind != NumberKind::kNumber) return false;
  // Far inside the field's range the rendering need not be looked at.
  const bool plainly_fits = score > kScoresPlainlyFitAbove && score < kScoresPlainlyFitBelow;
  FieldBuffer buffer;
  if (!plainly_fits &&
      Shown(RenderReal(score, kScoreWidth, kScoreDecimals, buffer)).front() == '*') {
    return false;
  }
  return std::fabs(static_cast<double>(score) - read.value) <= 0.005 + 1e-9 * std::fabs(read.value);
}

bool ExamNumberShownAsRead(std::int32_t exam_number, const PersonNumber& read) {
  return read.kind == NumberKind::kNumber && read.integral && FitsExamNumberField(exam_number) &&
         read.value == static_cast<double>(exam_number);
}

// The stored text, as the report shows it (CP932, invisible ends dropped),
// is the person's.
bool TextShownAsRead(std::string_view stored, const Cp932Text& read) {
  if (!read.encodable || !read.complete()) return false;
  return stored == read.view() ||
         WithoutInvisibleEnds(stored, TableEncoding::kCp932).text == read.view();
}

Differences Compare(const PupilReading& pupil, const ShownRecord& shown) {
  return {!TextShownAsRead(shown.name, pupil.name_cp932),
          !TextShownAsRead(shown.code, pupil.code_cp932),
          !ExamNumberShownAsRead(shown.exam_number, pupil.exam),
          !ScoreShownAsRead(shown.score, pupil.score)};
}

// tallyweave's reading of a corrected row: whether it stores the row, and
// what it then shows.
struct FixedReading {
  bool written = false;  // the row can be corrected (every character has a CP932 form)
  LineOutcome outcome = LineOutcome::kPassedOver;
  Differences differences;
};

// ---------------------------------------------------------------------------

class Checker {
 public:
  // `cp932_names`: the tables' names are CP932 bytes (else UTF-8).
  Checker(Platform& platform, UserText& out, bool places, bool cp932_names)
      : platform_(platform),
        out_(out),
        places_(places),
        cp932_names_(cp932_names),
        state_(State()) {}

  // With `ask`, asks whether to write corrected copies when there are
  // findings that they mend.
  int Run(std::span<const std::string_view> tables, bool fix, bool ask, CheckSummary* summary);

 private:
  bool ReadTable(std::int32_t t);
  bool SurveyTable(std::int32_t t);
  void CheckRow(std::int32_t t, const TableRow& row);
  void CheckPupil(std::int32_t t, const TableRow& row, const RowReading& reading,
                  const TakenLine& taken, std::int32_t record_number);
  void CheckNotPupil(std::int32_t t, const TableRow& row, std::size_t line, const TakenLine& taken,
                     std::int32_t record_number);
  void CheckLineBreak(std::int32_t t, const TableRow& row, std::span<const TakenLine> taken,
                      std::span<const std::int32_t> record_numbers);
  void CheckPassedOver(std::int32_t t, const TableRow& row, const PupilReading& pupil,
                       const FixedReading& fixed);
  void CheckMalformed(std::int32_t t, const TableRow& row, const TakenLine& taken,
                      std::int32_t record_number, const FixedReading& fixed);
  void CheckStored(std::int32_t t, const TableRow& row, const PupilReading& pupil,
                   std::int32_t slot, const FixedReading& fixed);
  void CheckNameAndCode(std::int32_t t, const TableRow& row, const PupilReading& pupil,
                        const ShownRecord& shown, const Differences& differences,
                        const FixedReading& fixed);
  void CheckExamNumber(std::int32_t t, const TableRow& row, const PupilReading& pupil,
                       const ShownRecord& shown, const FixedReading& fixed);
  void CheckScore(std::int32_t t, const TableRow& row, const PupilReading& pupil,
                  const ShownRecord& shown, const FixedReading& fixed);
  FixedReading TryFixed(std::int32_t t, const TableRow& row, const RowReading& reading,
                        const PupilReading& pupil);
  void NoteUnencodable(std::int32_t t, const TableRow& row, const RowReading& reading);
  void RememberHeader(std::int32_t t, const TableRow& row, const RowReading& reading);
  void NoteRecord(std::int32_t t, std::int32_t line, std::int32_t slot, const PupilReading* pupil);
  void FinishTable(std::int32_t t);
  void SayUnencodable(std::int32_t t);

  void CheckKeys();
  void CheckSplits();
  void SayPlaces(std::span<const std::int16_t> records, bool with_causes);
  void CheckReportName();

  bool WriteCopies();
  std::int32_t SameFileEarlier(std::int32_t t);
  bool AskToFix();
  bool WriteCopy(std::int32_t t, std::string_view copy_name);

  // Marks a finding that a corrected copy of table `t` mends.
  bool Fixable(std::int32_t t, bool fixable) {
    if (fixable) ++state_.tables[static_cast<std::size_t>(t - 1)].fixable_findings;
    return fixable;
  }
  TableState& Table(std::int32_t t) { return state_.tables[static_cast<std::size_t>(t - 1)]; }
  Arg TableText(std::int32_t t, std::string_view bytes) {
    return Arg::TableBytes(bytes, Table(t).encoding == TableEncoding::kUtf8);
  }

  Platform& platform_;
  UserText& out_;
  bool places_;
  bool cp932_names_;
  CheckState& state_;
  std::array<std::string_view, kTableCount> names_{};
  Findings* findings_ = nullptr;
  std::int32_t table_count_ = 0;
  std::int32_t stored_ = 0;
  bool run_stops_ = false;
  bool overflow_reported_ = false;
};

// ---------------------------------------------------------------------------
// One table.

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

bool Checker::SurveyTable(std::int32_t t) {
  TableState& table = Table(t);
  const std::string_view name = TrimTrailingBlanks(View(table.answer));
  const OpenResult opened = platform_.OpenFile(name, Access::kRead, /*create=*/false);
  if (!opened.error.ok()) {
    out_.Line(say::kCannotOpen, {Arg::FileName(table.name), ReasonOf(platform_, opened.error)});
    return false;
  }
  for (;;) {
    const IoResult read = platform_.ReadFile(opened.handle, state_.survey_buffer);
    if (!read.error.ok()) {
      out_.Line(say::kCannotRead,
                {Arg::FileName(table.name), 0, Arg::SystemText(platform_.ErrorText(read.error))});
      platform_.CloseFile(opened.handle);
      return false;
    }
    if (read.bytes == 0) break;
    table.survey.Feed(std::string_view(state_.survey_buffer.data(), read.bytes));
  }
  platform_.CloseFile(opened.handle);
  table.encoding = table.survey.encoding();
  return true;
}

bool Checker::ReadTable(std::int32_t t) {
  TableState& table = Table(t);
  out_.Line(say::kTableHeading, {Arg::ProgramText(TableLetter(t)), Arg::FileName(table.name)});
  if (!SurveyTable(t)) return false;
  // Opened as tallyweave opens it: the answer without its trailing blanks.
  const std::string_view name = TrimTrailingBlanks(View(table.answer));
  const OpenResult opened = platform_.OpenFile(name, Access::kRead, /*create=*/false);
  if (!opened.error.ok()) {
    out_.Line(say::kCannotOpen, {Arg::FileName(table.name), ReasonOf(platform_, opened.error)});
    return false;
  }
  const IdentifyResult identity = platform_.IdentifyFile(opened.handle);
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

  state_.rows.Start(platform_, opened.handle, table.survey);
  while (state_.rows.Next(state_.row)) CheckRow(t, state_.row);
  platform_.CloseFile(opened.handle);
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

// ---------------------------------------------------------------------------
// A pupil's row on one line.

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

// The byte of the line at which `cell` ends (a view into the row's text,
// whose first line is the line itself).
std::size_t EndInLine(const TableRow& row, const Cell& cell) {
  if (cell.written.data() == nullptr) return 0;  // a cell the row does not have
  return static_cast<std::size_t>(cell.written.data() - row.text.data()) + cell.written.size();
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
  } else if (fixable) {
    std::array<char, 64> plain{};
    const std::size_t size = PlainNumberText(pupil.exam_text, Table(t).encoding, plain);
    out_.Line(exam.exponent ? say::kExamExponent : say::kExamTypedRead,
              {written, read, TableText(t, {plain.data(), size})});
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
  } else if (fixable) {
    std::array<char, 64> plain{};
    const std::size_t size = PlainNumberText(pupil.score_text, Table(t).encoding, plain);
    out_.Line(score.exponent ? say::kScoreExponent : say::kScoreTyped,
              {written, read, TableText(t, {plain.data(), size})});
  } else {
    out_.Line(say::kScoreOther, {written, read});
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

// ---------------------------------------------------------------------------
// Over all tables.

void Checker::SayPlaces(std::span<const std::int16_t> records, bool with_causes) {
  std::size_t listed = 0;
  for (const std::int16_t record : records) {
    const auto at = static_cast<std::size_t>(record);
    const std::int32_t table = state_.store.tableno[at];
    const RecordFacts& facts = state_.facts[at];
    findings_->Place(table, facts.line);
    if (listed == kListedPlaces) continue;
    out_.Say(listed == 0 ? say::kListIndent : say::kListSeparator);
    out_.Say(say::kPlaceInList,
             {Arg::FileName(names_[static_cast<std::size_t>(table - 1)]), facts.line});
    if (with_causes) {
      if (facts.blank_ends) out_.Say(say::kSplitBlank);
      if (facts.quotes) out_.Say(say::kSplitQuotes);
    }
    ++listed;
  }
  if (records.size() > listed) {
    out_.Say(say::kListMore, {static_cast<std::int64_t>(records.size() - listed)});
  }
  out_.EndLine();
}

void Checker::CheckKeys() {
  KeyIndex& index = state_.index;
  index.Build(state_.store, stored_);
  std::array<std::int16_t, kStoreCapacity>& records = state_.key_records;
  for (std::int32_t key = 0; key < index.key_count(); ++key) {
    std::size_t count = 0;
    for (std::int32_t r = index.first_record(key); r != KeyIndex::kNoRecord;
         r = index.next_record(r)) {
      state_.key_of[static_cast<std::size_t>(r)] = static_cast<std::int16_t>(key);
      records[count++] = static_cast<std::int16_t>(r);
    }
    const auto first = static_cast<std::size_t>(index.first_record(key));
    const ShownRecord shown = ShownOf(state_.store, static_cast<std::int32_t>(first));
    const bool utf8 = state_.facts[first].utf8_text;
    const Arg name = Arg::TableBytes(shown.name, utf8);
    const Arg code = Arg::TableBytes(shown.code, utf8);
    const std::span<const std::int16_t> all(records.data(), count);
    if (count > static_cast<std::size_t>(kMaxRecordsPerExaminee)) {
      run_stops_ = true;
      if (findings_->OverAll(Kind::kMoreThanFour, false)) {
        out_.Line(say::kMoreThanFour, {name, code, static_cast<std::int64_t>(count)});
      }
      SayPlaces(all, false);
    }
    // Pupils that a person tells apart but the cut made one.
    bool merged = false;
    for (const std::int16_t r : all) {
      const RecordFacts& facts = state_.facts[static_cast<std::size_t>(r)];
      if (facts.pupil && state_.facts[first].pupil &&
          facts.person_key != state_.facts[first].person_key) {
        merged = true;
      }
    }
    if (merged) {
      if (findings_->OverAll(Kind::kMerged, false)) out_.Line(say::kMerged, {name, code});
      SayPlaces(all, false);
      continue;
    }
    for (std::int32_t t = 1; t <= kTableCount; ++t) {
      std::array<std::int16_t, kStoreCapacity>& in_table = state_.table_records;
      std::size_t in_count = 0;
      for (const std::int16_t r : all) {
        const auto at = static_cast<std::size_t>(r);
        if (state_.store.tableno[at] == t && state_.facts[at].pupil) in_table[in_count++] = r;
      }
      if (in_count < 2) continue;
      if (findings_->OverAll(Kind::kDuplicate, false)) {
        out_.Line(say::kDuplicate, {Arg::ProgramText(TableLetter(t)), name, code,
                                    static_cast<std::int64_t>(in_count)});
      }
      SayPlaces(std::span<const std::int16_t>(in_table.data(), in_count), false);
    }
  }
}

void Checker::CheckSplits() {
  std::array<std::int16_t, kStoreCapacity>& order = state_.by_person;
  std::size_t count = 0;
  for (std::int32_t r = 0; r < stored_; ++r) {
    if (state_.facts[static_cast<std::size_t>(r)].pupil)
      order[count++] = static_cast<std::int16_t>(r);
  }
  const auto key = [&](std::int16_t r) {
    return state_.facts[static_cast<std::size_t>(r)].person_key;
  };
  // In store order within a person: std::sort, which asks for no memory,
  // with the record as the second key.
  std::sort(
      order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count),
      [&](std::int16_t a, std::int16_t b) { return key(a) != key(b) ? key(a) < key(b) : a < b; });
  // Each person's records, groups in the order of their first records.
  std::array<std::int16_t, kStoreCapacity>& starts = state_.group_starts;
  std::size_t group_count = 0;
  for (std::size_t at = 0; at < count; ++at) {
    if (at == 0 || key(order[at]) != key(order[at - 1])) {
      starts[group_count++] = static_cast<std::int16_t>(at);
    }
  }
  std::sort(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(group_count),
            [&](std::int16_t a, std::int16_t b) {
              return order[static_cast<std::size_t>(a)] < order[static_cast<std::size_t>(b)];
            });
  std::array<std::int16_t, kStoreCapacity>& mixed = state_.mixed;
  std::size_t mixed_count = 0;
  for (std::size_t g = 0; g < group_count; ++g) {
    const auto begin = static_cast<std::size_t>(starts[g]);
    std::size_t end = begin + 1;
    while (end < count && key(order[end]) == key(order[begin])) ++end;
    const std::span<const std::int16_t> group(order.data() + begin, end - begin);
    const std::int16_t first_key = state_.key_of[static_cast<std::size_t>(group[0])];
    const bool split = std::any_of(group.begin(), group.end(), [&](std::int16_t r) {
      return state_.key_of[static_cast<std::size_t>(r)] != first_key;
    });
    if (!split) continue;
    const auto& facts = state_.facts;
    const bool encodings_differ = std::any_of(group.begin(), group.end(), [&](std::int16_t r) {
      return facts[static_cast<std::size_t>(r)].utf8_text !=
             facts[static_cast<std::size_t>(group[0])].utf8_text;
    });
    // Blanks and quotation marks a copy drops, and a UTF-8 table it
    // converts; letters of another width it leaves as they are.
    const bool fixable = std::all_of(group.begin(), group.end(), [&](std::int16_t r) {
      return facts[static_cast<std::size_t>(r)].seen_key ==
             facts[static_cast<std::size_t>(group[0])].seen_key;
    });
    if (fixable) {
      for (const std::int16_t r : group) {
        const RecordFacts& f = facts[static_cast<std::size_t>(r)];
        if (f.blank_ends || f.quotes)
          Fixable(state_.store.tableno[static_cast<std::size_t>(r)], true);
      }
    }
    if (encodings_differ) {
      for (const std::int16_t r : group) mixed[mixed_count++] = r;
      continue;
    }
    const ShownRecord shown = ShownOf(state_.store, group[0]);
    const Visible name = WithoutInvisibleEnds(shown.name, TableEncoding::kCp932);
    const Visible code = WithoutInvisibleEnds(shown.code, TableEncoding::kCp932);
    if (findings_->OverAll(Kind::kSplit, fixable)) {
      out_.Line(say::kSplit, {Arg::TableBytes(name.text, false), Arg::TableBytes(code.text, false),
                              fixable ? Arg(say::kSplitFixable) : Arg(say::kSplitWidth)});
    }
    SayPlaces(group, true);
  }
  if (mixed_count == 0) return;
  for (std::int32_t t = 1; t <= table_count_; ++t) {
    if (Table(t).encoding == TableEncoding::kUtf8) Fixable(t, true);
  }
  std::sort(mixed.begin(), mixed.begin() + static_cast<std::ptrdiff_t>(mixed_count));
  if (findings_->OverAll(Kind::kMixedEncodings, true)) out_.Line(say::kMixedEncodings);
  SayPlaces(std::span<const std::int16_t>(mixed.data(), mixed_count), false);
}

void Checker::CheckReportName() {
  TableState& table_a = Table(1);
  const FileNameBuffer& answer = table_a.answer;
  const std::size_t dot = FirstOccurrence(View(answer), ".");
  if (dot == 0) {
    run_stops_ = true;
    if (findings_->OfRun(Kind::kReportName, false)) {
      out_.Line(say::kNoDot, {Arg::FileName(table_a.name)});
    }
    return;
  }
  const ReportName report(answer, dot);
  const bool cp932_names = cp932_names_;
  const std::size_t report_name_start = FileNameStart(report.view(), cp932_names);
  if (report_name_start == 0) {
    out_.Line(say::kReportIs, {Arg::FileName(report.view())});
  } else {
    out_.Line(say::kReportIsIn, {Arg::FileName(report.view().substr(report_name_start)),
                                 Arg::FileName(report.view().substr(0, report_name_start))});
  }
  const std::size_t name_start = FileNameStart(TrimTrailingBlanks(View(answer)), cp932_names);
  // `dot` counts from 1: the first dot is byte dot - 1.
  if (dot - 1 <= name_start) {
    const bool hidden = report.view()[report_name_start] == '.';
    out_.Line(say::kOddReportName,
              {Arg::FileName(report.view()), hidden ? say::kHiddenFile : say::kNothing});
  }
  const IdentifyResult report_identity = platform_.IdentifyPath(report.view());
  // No such file yet: the run creates it. A file that cannot be told apart
  // from the tables is left to the run, which refuses it with a reason.
  if (!report_identity.error.ok()) return;
  for (std::int32_t t = 1; t <= table_count_; ++t) {
    const TableState& table = Table(t);
    if (!table.identified || !(table.id == report_identity.id)) continue;
    run_stops_ = true;
    if (findings_->OfRun(Kind::kReportName, false)) {
      if (t == 1) {
        out_.Line(say::kReportIsTableA, {Arg::FileName(report.view())});
      } else {
        out_.Line(say::kReportIsTable,
                  {Arg::ProgramText(TableLetter(t)), Arg::FileName(report.view())});
      }
    }
    return;
  }
  out_.Line(say::kReportReplaces);
}

// ---------------------------------------------------------------------------
// Corrected copies.

bool Checker::WriteCopy(std::int32_t t, std::string_view copy_name) {
  TableState& table = Table(t);
  const std::string_view name = TrimTrailingBlanks(View(table.answer));
  const OpenResult source = platform_.OpenFile(name, Access::kRead, /*create=*/false);
  if (!source.error.ok()) {
    out_.Line(say::kCannotOpen, {Arg::FileName(table.name), ReasonOf(platform_, source.error)});
    return false;
  }
  // Never over anything: a name taken since it was looked at is refused.
  const OpenResult copy = platform_.CreateNewFile(copy_name);
  if (copy.error.kind == ErrorKind::kExists) {
    out_.Line(say::kFixExists, {Arg::FileName(copy_name)});
    platform_.CloseFile(source.handle);
    return false;
  }
  if (!copy.error.ok()) {
    out_.Line(say::kFixCannotWrite,
              {Arg::FileName(copy_name), Arg::SystemText(platform_.ErrorText(copy.error))});
    platform_.CloseFile(source.handle);
    return false;
  }
  std::size_t pending = 0;
  SysError error;
  const auto put = [&](std::string_view bytes) {
    while (!bytes.empty() && error.ok()) {
      if (pending == state_.copy_buffer.size()) {
        error = platform_.WriteFile(copy.handle, {state_.copy_buffer.data(), pending}).error;
        pending = 0;
      }
      const std::size_t kept = std::min(bytes.size(), state_.copy_buffer.size() - pending);
      std::copy_n(bytes.begin(), kept,
                  state_.copy_buffer.begin() + static_cast<std::ptrdiff_t>(pending));
      pending += kept;
      bytes.remove_prefix(kept);
    }
  };
  ColumnMap columns;
  state_.rows.Start(platform_, source.handle, table.survey);
  while (state_.rows.Next(state_.row)) {
    const RowReading reading = ReadRow(state_.row.cells, columns, table.encoding);
    if (reading.kind == RowKind::kHeader && reading.names_columns) columns = reading.columns;
    const FixedRow fixed = FixRow(state_.row, reading, columns, table.encoding, state_.fixed);
    put({state_.fixed.data(), fixed.size});
    put("\r\n");
  }
  if (!state_.rows.error().ok()) error = state_.rows.error();
  if (error.ok() && pending > 0) {
    error = platform_.WriteFile(copy.handle, {state_.copy_buffer.data(), pending}).error;
  }
  const SysError closed = platform_.CloseFile(copy.handle);
  if (error.ok()) error = closed;
  platform_.CloseFile(source.handle);
  if (!error.ok()) {
    out_.Line(say::kFixCannotWrite,
              {Arg::FileName(copy_name), Arg::SystemText(platform_.ErrorText(error))});
    return false;
  }
  return true;
}

// The earlier table that is the same file as table `t`, 0 when none.
std::int32_t Checker::SameFileEarlier(std::int32_t t) {
  const TableState& table = Table(t);
  for (std::int32_t earlier = 1; earlier < t; ++earlier) {
    const TableState& other = Table(earlier);
    if (table.identified && other.identified && table.id == other.id) return earlier;
  }
  return 0;
}

bool Checker::WriteCopies() {
  const bool cp932_names = cp932_names_;
  std::array<std::string_view, kTableCount> copy_names{};
  bool any = false;
  bool refused = false;
  for (std::int32_t t = 1; t <= table_count_; ++t) {
    TableState& table = Table(t);
    if (table.utf8_names && table.unencodable_count > 0) {
      out_.Say(say::kFixUnencodable, {Arg::FileName(table.name)});
      SayUnencodable(t);
      refused = true;
      continue;
    }
    if (table.fixable_findings == 0) continue;
    copy_names[static_cast<std::size_t>(t - 1)] =
        FixedCopyName(TrimTrailingBlanks(View(table.answer)), cp932_names,
                      state_.copy_names[static_cast<std::size_t>(t - 1)]);
    any = true;
  }
  // Once one table is corrected, the others lose their invisible blanks
  // and quotation marks too, so that no pupil stays apart from a corrected
  // table by them.
  for (std::int32_t t = 1; any && t <= table_count_; ++t) {
    TableState& table = Table(t);
    auto& copy = copy_names[static_cast<std::size_t>(t - 1)];
    if (!copy.empty() || table.invisible_marks == 0 || table.unencodable_count > 0) continue;
    copy = FixedCopyName(TrimTrailingBlanks(View(table.answer)), cp932_names,
                         state_.copy_names[static_cast<std::size_t>(t - 1)]);
  }
  if (!any) {
    if (!refused) out_.Line(say::kFixNothing);
    return true;
  }
  // A file given twice is copied once, under the name the first gives it.
  const std::array<std::string_view, kTableCount> own_names = copy_names;
  for (std::int32_t t = 1; t <= table_count_; ++t) {
    const std::int32_t earlier = SameFileEarlier(t);
    if (earlier != 0) {
      copy_names[static_cast<std::size_t>(t - 1)] =
          copy_names[static_cast<std::size_t>(earlier - 1)];
    }
  }
  // Nothing is overwritten: one existing name stops every copy.
  for (std::int32_t t = 1; t <= table_count_; ++t) {
    const std::string_view copy = copy_names[static_cast<std::size_t>(t - 1)];
    if (copy.empty()) continue;
    const IdentifyResult existing = platform_.IdentifyPath(copy);
    if (existing.error.kind != ErrorKind::kNotFound) {
      out_.Line(say::kFixExists, {Arg::FileName(copy)});
      return false;
    }
  }
  for (std::int32_t t = 1; t <= table_count_; ++t) {
    const std::string_view copy = copy_names[static_cast<std::size_t>(t - 1)];
    if (copy.empty() || SameFileEarlier(t) != 0) continue;  // one copy of one file
    if (!WriteCopy(t, copy)) return false;
    out_.Line(say::kFixWritten, {Arg::FileName(copy), Arg::FileName(Table(t).name)});
  }
  // A later table answers the copy under its own name when that name leads
  // to the copy written (./a.fixed.csv for ./a.csv).
  for (std::int32_t t = 1; t <= table_count_; ++t) {
    const auto at = static_cast<std::size_t>(t - 1);
    if (SameFileEarlier(t) == 0 || own_names[at].empty() || own_names[at] == copy_names[at]) {
      continue;
    }
    const IdentifyResult own = platform_.IdentifyPath(own_names[at]);
    const IdentifyResult written = platform_.IdentifyPath(copy_names[at]);
    if (own.error.ok() && written.error.ok() && own.id == written.id)
      copy_names[at] = own_names[at];
  }
  out_.Line(say::kFixAnswers);
  for (std::int32_t t = 1; t <= table_count_; ++t) {
    const std::string_view copy = copy_names[static_cast<std::size_t>(t - 1)];
    const std::string_view answer = copy.empty() ? Table(t).name : copy;
    out_.Line(say::kFixAnswer, {Arg::ProgramText(TableLetter(t)), Arg::FileName(answer)});
    if (findings_->listing_places()) {
      platform_.WriteStandardOutput("answer\t");
      platform_.WriteStandardOutput(TableLetter(t));
      platform_.WriteStandardOutput("\t");
      platform_.WriteStandardOutput(answer);
      platform_.WriteStandardOutput("\n");
    }
  }
  if (findings_->count() > findings_->fixable()) out_.Line(say::kFixLeft);
  return true;
}

// ---------------------------------------------------------------------------

bool Checker::AskToFix() {
  out_.EndLine();
  out_.Say(say::kFixQuestion);
  out_.Flush();
  std::array<char, 80> storage;
  LineReader console(storage);
  ConsoleSource source(platform_);
  LineBuffer answer;
  const LineRead read = console.ReadLine(source, answer);
  return read.outcome == ReadOutcome::kLine && (answer[0] == 'y' || answer[0] == 'Y');
}

int Checker::Run(std::span<const std::string_view> tables, bool fix, bool ask,
                 CheckSummary* summary) {
  state_.counters = RunCounters{};
  table_count_ = static_cast<std::int32_t>(tables.size());
  for (std::size_t t = 0; t < tables.size(); ++t) {
    TableState& table = state_.tables[t];
    table = TableState{};
    table.name = tables[t];
    names_[t] = tables[t];
    // The answer buffer of tallyweave: the name cut to 128 bytes, blanks after it.
    table.answer.fill(' ');
    tables[t].copy(table.answer.data(), std::min(tables[t].size(), kFileNameLength));
  }
  Findings findings(platform_, out_, places_, std::span(names_.data(), tables.size()));
  findings_ = &findings;
  for (std::int32_t t = 1; t <= table_count_; ++t) {
    if (!ReadTable(t)) return kCheckCannotRun;
  }
  CheckKeys();
  CheckSplits();
  findings.SayMoreOverAll();
  CheckReportName();
  if (run_stops_) {
    out_.Line(say::kTotalsStopped, {stored_, state_.index.key_count()});
    out_.Line(say::kRunStops);
  } else {
    out_.Line(say::kTotals, {stored_, state_.index.key_count()});
  }
  if (findings.count() == 0) {
    out_.Line(say::kClean);
  } else {
    // The verdict stands last, where the page looks for it.
    if (findings.fixable() > 0 && !fix) out_.Line(say::kFixableCount, {findings.fixable()});
    out_.Line(say::kFindingCount, {findings.count()});
  }
  if (!fix && ask && findings.fixable() > 0) fix = AskToFix();
  bool copies_written = true;
  if (fix) copies_written = WriteCopies();
  if (places_) {
    platform_.WriteStandardOutput("summary\t");
    std::array<char, 16> digits{};
    std::size_t at = digits.size();
    auto n = static_cast<std::uint32_t>(findings.count());
    do {
      digits[--at] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    platform_.WriteStandardOutput(std::string_view(digits.data() + at, digits.size() - at));
    platform_.WriteStandardOutput(run_stops_ ? "\t1\n" : "\t0\n");
  }
  if (summary != nullptr) {
    summary->table_count = table_count_;
    for (std::size_t t = 0; t < static_cast<std::size_t>(table_count_); ++t) {
      summary->lines[t] = state_.tables[t].lines;
      summary->records[t] = state_.counters.ntab[t];
      summary->passed_over[t] = state_.tables[t].passed_over;
    }
    summary->total = stored_;
    summary->examinees = state_.index.key_count();
    summary->run_stops = run_stops_;
    summary->findings = findings.count();
    summary->fixable = findings.fixable();
  }
  findings_ = nullptr;
  if (!copies_written) return kCheckCannotRun;
  return findings.count() == 0 ? kCheckClean : kCheckFindings;
}

// ---------------------------------------------------------------------------
// Arguments.

struct Options {
  bool help = false;
  bool version = false;
  bool english = false;
  bool fix = false;
  bool places = false;
  bool encoding_given = false;
  TextEncoding encoding = TextEncoding::kUtf8;
  std::array<std::string_view, kTableCount + 1> tables{};
  std::size_t table_count = 0;
  std::string_view bad_option;
};

Options ParseOptions(std::span<const std::string_view> arguments) {
  Options options;
  bool only_names = false;
  for (const std::string_view argument : arguments) {
    if (!only_names && argument.starts_with("-") && argument.size() > 1) {
      if (argument == "--") {
        only_names = true;
      } else if (argument == "--help" || argument == "-h") {
        options.help = true;
      } else if (argument == "--version") {
        options.version = true;
      } else if (argument == "--english") {
        options.english = true;
      } else if (argument == "--fix") {
        options.fix = true;
      } else if (argument == "--places") {
        options.places = true;
      } else if (argument == "--encoding=utf8" || argument == "--encoding=utf-8") {
        options.encoding_given = true;
        options.encoding = TextEncoding::kUtf8;
      } else if (argument == "--encoding=cp932" || argument == "--encoding=sjis") {
        options.encoding_given = true;
        options.encoding = TextEncoding::kCp932;
      } else if (options.bad_option.empty()) {
        options.bad_option = argument;
      }
      continue;
    }
    if (options.table_count < options.tables.size()) options.tables[options.table_count] = argument;
    ++options.table_count;
  }
  return options;
}

int CheckWith(Platform& platform, PersonConsole& person, const Options& options, UserText& out,
              CheckSummary* summary) {
  if (!options.bad_option.empty()) {
    out.Line(say::kUnknownOption, {Arg::FileName(options.bad_option)});
    out.Line(say::kUsage);
    return kCheckCannotRun;
  }
  if (options.help) {
    out.Line(say::kUsage);
    out.EndLine();
    out.Line(say::kHelp);
    return kCheckClean;
  }
  if (options.version) {
    out.Line(say::kVersion);
    return kCheckClean;
  }
  if (options.table_count == 0 || options.table_count > kTableCount) {
    out.Line(options.table_count == 0 ? say::kNoTables : say::kTooManyTables);
    out.Line(say::kUsage);
    return kCheckCannotRun;
  }
  const auto tables = std::span(options.tables.data(), options.table_count);
  if (options.places) out.Mute();
  Checker checker(platform, out, options.places, person.FileNameEncoding() == TextEncoding::kCp932);
  // In a console window of its own, dropped files say nothing of --fix:
  // the user is asked.
  const bool ask = person.OwnsConsoleWindow() && !options.places;
  return checker.Run(tables, options.fix, ask, summary);
}

}  // namespace

int RunCheck(Platform& platform, PersonConsole& person, std::span<const std::string_view> arguments,
             CheckSummary* summary) {
  const Options options = ParseOptions(arguments);
  const TextEncoding encoding =
      options.encoding_given ? options.encoding : person.UserTextEncoding();
  int status = kCheckClean;
  {
    UserText out(platform, person, encoding, person.FileNameEncoding(), options.english,
                 /*as_bytes=*/options.encoding_given);
    status = CheckWith(platform, person, options, out, summary);
    if (person.OwnsConsoleWindow()) {
      out.EndLine();
      out.Say(say::kPressReturn);
    }
  }
  if (person.OwnsConsoleWindow()) {
    // Read with the same reader as everything else; how the wait ends does
    // not matter.
    std::array<char, 80> storage;
    LineReader console(storage);
    ConsoleSource source(platform);
    console.WaitForReturn(source);
  }
  return status;
}

}  // namespace tw
