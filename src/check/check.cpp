#include "check/check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check/phrases.h"
#include "check/table_text.h"
#include "check/user_text.h"
#include "merge/key_index.h"
#include "merge/merged_rows.h"
#include "run/report_lines.h"
#include "tables/loader.h"
#include "tables/record_store.h"
#include "tables/scanner.h"
#include "textio/buffers.h"
#include "textio/bytes.h"
#include "textio/cp932_decode.h"
#include "textio/fields.h"
#include "textio/line_input.h"

namespace tw {
namespace {

namespace say = phrases;

constexpr std::string_view kLetters[kTableCount] = {"A", "B", "C", "D"};

// ---------------------------------------------------------------------------
// Storage, sized at the start and never grown.

// Bytes of a long line kept beyond the 80 the loader reads, to show what
// a person sees there.
constexpr std::size_t kSpillLength = 176;
// Bytes of a dropped line end shown in a finding.
constexpr std::size_t kShownTailLength = 40;
// The report's merged rows show an exam number in 7 columns and a score in
// 6 with 2 decimals.
constexpr int kExamNumberWidth = 7;
constexpr int kScoreWidth = 6;
constexpr int kScoreDecimals = 2;
// Places listed in one finding about several lines.
constexpr std::size_t kListedPlaces = 6;

struct TableState {
  FileNameBuffer answer{};  // the name as tallyweave's answer buffer holds it
  std::string_view name;    // the argument, as given
  FileId id;
  bool identified = false;  // `id` is known
  std::int32_t lines = 0;
  std::int32_t passed_over = 0;
  bool byte_order_mark = false;
  bool any_other = false;  // some line that is neither ASCII nor UTF-8
  std::int32_t first_utf8_line = 0;
  std::array<std::int32_t, say::kKindCount> kind_counts{};
};

struct CheckState {
  RecordStore store;
  RunCounters counters;
  KeyIndex index;
  // The line each record comes from, and a hash of its name and code as
  // written, before they are cut.
  std::array<std::int32_t, kStoreCapacity> line_of;
  std::array<std::uint64_t, kStoreCapacity> uncut_key;
  std::array<TableState, kTableCount> tables;
  std::array<char, 8192> read_ahead;
};

CheckState& State() {
  static CheckState state;
  return state;
}

// ---------------------------------------------------------------------------

class TableSource : public ByteSource {
 public:
  TableSource(Platform& platform, FileHandle file) : platform_(platform), file_(file) {}
  IoResult Fill(std::span<char> buffer) override { return platform_.ReadFile(file_, buffer); }

 private:
  Platform& platform_;
  FileHandle file_;
};

class ConsoleSource : public ByteSource {
 public:
  explicit ConsoleSource(Platform& platform) : platform_(platform) {}
  IoResult Fill(std::span<char> buffer) override { return platform_.ReadStandardInput(buffer); }

 private:
  Platform& platform_;
};

std::uint64_t HashBytes(std::string_view bytes, std::uint64_t hash) {
  for (const char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x100000001B3u;  // FNV-1a
  }
  return hash;
}

// A line as a person sees it: the 80 bytes the loader reads and what the
// reader dropped after them.
struct WrittenLine {
  std::array<char, kLineLength + kSpillLength> bytes{};
  std::size_t size = 0;
  std::size_t full_length = 0;  // the line's real length when it was cut
  bool cut = false;
  bool utf8 = false;

  std::string_view view() const { return std::string_view(bytes.data(), size); }
  std::string_view field(std::size_t index) const { return WrittenField(view(), index); }
};

// A plain number's value as the report shows it differs from the written
// one by no more than the rounding to two decimals: the scan kept what was
// written (a digit at byte 80, for one, is lost).
bool CloseToWritten(float score, std::string_view value, bool utf8) {
  double written = 0.0;
  if (!PlainNumberValue(value, utf8, written)) return true;
  return std::fabs(static_cast<double>(score) - written) <= 0.005 + 1e-9 * std::fabs(written);
}

std::string_view Shown(std::string_view rendered) {
  return rendered.substr(std::min(rendered.find_first_not_of(' '), rendered.size()));
}

class Checker {
 public:
  Checker(Platform& platform, UserText& out) : platform_(platform), out_(out), state_(State()) {}

  int Run(std::span<const std::string_view> tables, CheckSummary* summary);

 private:
  bool ReadTable(std::int32_t table_index);
  void CheckLine(std::int32_t table_index, const LineBuffer& line, const WrittenLine& written,
                 const TakenLine& taken);
  void CheckRecord(std::int32_t table_index, const WrittenLine& written, std::int32_t slot);
  void CheckCut(std::int32_t table_index, const WrittenLine& written,
                std::string_view written_field, std::string_view kept, std::size_t width,
                say::Kind kind, const Phrase& phrase);
  void CheckScore(std::int32_t table_index, const WrittenLine& written, float score);
  void CheckExamNumber(std::int32_t table_index, const WrittenLine& written,
                       std::int32_t exam_number);
  void CheckPassedOver(std::int32_t table_index, const LineBuffer& line,
                       const WrittenLine& written);
  void CheckLongLine(std::int32_t table_index, const WrittenLine& written);
  void FinishTableEncoding(std::int32_t table_index);
  void CheckKeys();
  void CheckEncodingsAgree();
  void CheckReportName();

  // A finding about one line: counted, and shown unless the table has shown
  // enough of its kind.
  bool StartLineFinding(std::int32_t table_index, say::Kind kind);
  void StartFinding() { ++findings_; }
  void FileFinding(std::int32_t table_index) {
    ++findings_;
    out_.Say(say::kFilePlace, {Arg::FileName(state_.tables[table_index - 1].name)});
  }
  void SayPlaces(std::int32_t key, bool same_table_only, std::int32_t table_index);
  void ShowMoreOfKinds(std::int32_t table_index);

  Platform& platform_;
  UserText& out_;
  CheckState& state_;
  std::int32_t table_count_ = 0;
  std::int32_t line_number_ = 0;
  std::int32_t findings_ = 0;
  bool run_stops_ = false;
  bool overflow_shown_ = false;
  bool mixed_encodings_ = false;
  std::int32_t stored_ = 0;
};

bool Checker::StartLineFinding(std::int32_t table_index, say::Kind kind) {
  ++findings_;
  TableState& table = state_.tables[table_index - 1];
  if (++table.kind_counts[static_cast<std::size_t>(kind)] > say::kShownPerKind) return false;
  out_.Say(say::kPlace, {Arg::FileName(table.name), line_number_});
  return true;
}

void Checker::ShowMoreOfKinds(std::int32_t table_index) {
  const TableState& table = state_.tables[table_index - 1];
  for (std::size_t kind = 0; kind < say::kKindCount; ++kind) {
    const std::int32_t more = table.kind_counts[kind] - say::kShownPerKind;
    if (more > 0)
      out_.Line(say::kMoreOfKind, {Arg::FileName(table.name), more, say::kKindNames[kind]});
  }
}

// ---------------------------------------------------------------------------
// One line.

void Checker::CheckLongLine(std::int32_t table_index, const WrittenLine& written) {
  if (!written.cut) return;
  // Past the fourth field nothing is read anyway; what matters is the part
  // of a name, code or score beyond byte 80.
  const std::string_view read = written.view().substr(0, kLineLength);
  if (std::count(read.begin(), read.end(), ',') > kFieldCommas) return;
  std::string_view tail = written.view().substr(kLineLength);
  tail = tail.substr(0, std::min(tail.find(','), kShownTailLength));
  if (OnlyBlanksFrom(tail, 0)) return;
  if (!StartLineFinding(table_index, say::Kind::kLongLine)) return;
  out_.Line(say::kLongLine,
            {static_cast<std::int64_t>(written.full_length), Arg::TableBytes(tail, written.utf8)});
}

void Checker::CheckPassedOver(std::int32_t table_index, const LineBuffer& line,
                              const WrittenLine& written) {
  CommaPositions commas;
  std::int32_t comma_count = 0;
  ncomma(line, commas, comma_count);
  if (comma_count < kFieldCommas) return;
  const std::string_view score = TrimmedValue(written.field(3));
  if (!HasAsciiDigit(score) && !HasFullWidthDigit(score, written.utf8)) return;
  if (!StartLineFinding(table_index, say::Kind::kPassedOver)) return;
  const std::string_view first = TrimmedValue(written.field(0));
  const Phrase& why = first.empty()                            ? say::kFirstFieldEmpty
                      : HasFullWidthDigit(first, written.utf8) ? say::kFirstFieldFullWidth
                      : HasAsciiDigit(first)                   ? say::kFirstNumberZero
                                                               : say::kFirstFieldNoNumber;
  out_.Line(say::kPassedOver, {why, Arg::TableBytes(score, written.utf8),
                               Arg::TableBytes(TrimmedValue(written.field(1)), written.utf8)});
}

void Checker::CheckExamNumber(std::int32_t table_index, const WrittenLine& written,
                              std::int32_t exam_number) {
  FieldBuffer buffer;
  const std::string_view shown = Shown(RenderInteger(exam_number, kExamNumberWidth, buffer));
  const std::string_view value = TrimmedValue(written.field(0));
  if (shown.front() == '*') {
    if (!StartLineFinding(table_index, say::Kind::kExamNumber)) return;
    out_.Line(say::kExamRange, {Arg::TableBytes(value, written.utf8)});
    return;
  }
  if (IsPlainNumber(value, /*decimals_allowed=*/false, written.utf8)) return;
  if (!StartLineFinding(table_index, say::Kind::kExamNumber)) return;
  const bool decimals =
      IsPlainNumber(value, /*decimals_allowed=*/true, written.utf8) && HasDot(value);
  out_.Line(decimals ? say::kExamDecimals : say::kExamOther,
            {Arg::TableBytes(value, written.utf8), static_cast<std::int64_t>(exam_number)});
}

// What to say of a score, given as written and as the report shows it;
// nullptr when the two agree. Each phrase takes those two, in this order.
const Phrase* ScorePhrase(float score, std::string_view value, std::string_view shown, bool utf8) {
  if (value.empty()) return &say::kScoreEmpty;
  if (HasFullWidthDigit(value, utf8)) return &say::kScoreFullWidth;
  if (!HasAsciiDigit(value)) return &say::kScoreNotNumber;
  if (shown.front() == '*') return &say::kScoreRange;
  if (!IsPlainNumber(value, /*decimals_allowed=*/true, utf8) ||
      !CloseToWritten(score, value, utf8)) {
    return &say::kScoreOther;
  }
  return nullptr;
}

void Checker::CheckScore(std::int32_t table_index, const WrittenLine& written, float score) {
  FieldBuffer buffer;
  const std::string_view shown = Shown(RenderReal(score, kScoreWidth, kScoreDecimals, buffer));
  const std::string_view value = TrimmedValue(written.field(3));
  const Phrase* phrase = ScorePhrase(score, value, shown, written.utf8);
  if (phrase == nullptr || !StartLineFinding(table_index, say::Kind::kScore)) return;
  out_.Line(*phrase, {Arg::TableBytes(value, written.utf8), Arg::TableBytes(shown, false)});
}

// A name or code longer than the `width` bytes the store keeps, unless what
// is cut off is blanks only (the store fills with blanks anyway).
void Checker::CheckCut(std::int32_t table_index, const WrittenLine& written,
                       std::string_view written_field, std::string_view kept, std::size_t width,
                       say::Kind kind, const Phrase& phrase) {
  if (written_field.size() <= width || OnlyBlanksFrom(written_field, width)) return;
  if (!StartLineFinding(table_index, kind)) return;
  const bool split = CutSplitsCharacter(written_field, width, written.utf8);
  out_.Line(phrase,
            {Arg::TableBytes(written_field, written.utf8),
             static_cast<std::int64_t>(written_field.size()), Arg::TableBytes(kept, written.utf8),
             split ? say::kCutInsideCharacter : say::kNothing});
}

void Checker::CheckRecord(std::int32_t table_index, const WrittenLine& written, std::int32_t slot) {
  const auto at = static_cast<std::size_t>(slot);
  const std::string_view name = TrimTrailingBlanks(View(state_.store.name[at]));
  const std::string_view code = TrimTrailingBlanks(View(state_.store.birth[at]));
  const std::string_view written_name = written.field(1);
  const std::string_view written_code = written.field(2);
  state_.uncut_key[at] =
      HashBytes(TrimTrailingBlanks(written_code),
                HashBytes(TrimTrailingBlanks(written_name), 0xCBF29CE484222325u) ^ 0xFF);

  bool quoted_comma = false;
  if (HasQuotes(written.view(), quoted_comma)) {
    if (!StartLineFinding(table_index, say::Kind::kQuotes)) return;
    FieldBuffer buffer;
    const Arg shown_score = Arg::TableBytes(
        Shown(RenderReal(state_.store.score[at], kScoreWidth, kScoreDecimals, buffer)), false);
    out_.Line(
        quoted_comma ? say::kQuotedComma : say::kQuotes,
        {Arg::TableBytes(name, written.utf8), Arg::TableBytes(code, written.utf8), shown_score});
    // The fields a person sees are not those the program reads: nothing
    // more to compare on this line.
    return;
  }
  CheckCut(table_index, written, written_name, name, kNameLength, say::Kind::kNameCut,
           say::kNameCut);
  CheckCut(table_index, written, written_code, code, kCodeLength, say::Kind::kCodeCut,
           say::kCodeCut);
  CheckExamNumber(table_index, written, state_.store.examno[at]);
  CheckScore(table_index, written, state_.store.score[at]);
}

void Checker::CheckLine(std::int32_t table_index, const LineBuffer& line,
                        const WrittenLine& written, const TakenLine& taken) {
  CheckLongLine(table_index, written);
  switch (taken.outcome) {
    case LineOutcome::kPassedOver:
      ++state_.tables[table_index - 1].passed_over;
      CheckPassedOver(table_index, line, written);
      return;
    case LineOutcome::kMalformed:
      run_stops_ = true;
      if (StartLineFinding(table_index, say::Kind::kStop)) {
        out_.Line(say::kMalformed, {static_cast<std::int64_t>(taken.exam_number),
                                    static_cast<std::int64_t>(taken.comma_count),
                                    static_cast<std::int64_t>(state_.counters.nrec)});
      }
      // The lines after it are checked as if it were mended.
      --state_.counters.nrec;
      return;
    case LineOutcome::kOverflow:
      run_stops_ = true;
      if (!overflow_shown_ && StartLineFinding(table_index, say::Kind::kStop)) {
        out_.Line(say::kOverflow);
      }
      overflow_shown_ = true;
      return;
    case LineOutcome::kStored: {
      const std::int32_t slot = state_.counters.nrec - 1;
      ++stored_;
      state_.line_of[static_cast<std::size_t>(slot)] = line_number_;
      CheckRecord(table_index, written, slot);
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// One table.

// Why a table cannot be opened. The platform's own text is valid until its
// next ErrorText(), so the argument must be used at once.
Arg ReasonOf(Platform& platform, SysError error) {
  switch (error.kind) {
    case ErrorKind::kNotFound:
      return Arg(say::kNoSuchFile);
    case ErrorKind::kPermission:
      return Arg(say::kPermissionDenied);
    case ErrorKind::kIsDirectory:
      return Arg(say::kIsDirectory);
    default:
      return Arg::FileName(platform.ErrorText(error));
  }
}

bool Checker::ReadTable(std::int32_t table_index) {
  TableState& table = state_.tables[table_index - 1];
  out_.Line(say::kTableHeading,
            {Arg::FileName(kLetters[table_index - 1]), Arg::FileName(table.name)});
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
  for (std::int32_t other = 1; other < table_index; ++other) {
    const TableState& earlier = state_.tables[other - 1];
    if (table.identified && earlier.identified && table.id == earlier.id) {
      FileFinding(table_index);
      out_.Line(say::kSameFile, {Arg::FileName(earlier.name)});
    }
  }

  TableSource source(platform_, opened.handle);
  LineReader reader(state_.read_ahead);
  LineBuffer line;
  WrittenLine written;
  line_number_ = 0;
  for (;;) {
    std::span<char> spill(written.bytes.data() + kLineLength, kSpillLength);
    const LineRead read = reader.ReadLine(source, line, spill);
    if (!read.error.ok()) {
      out_.Line(say::kCannotRead, {Arg::FileName(table.name), line_number_,
                                   Arg::FileName(platform_.ErrorText(read.error))});
      platform_.CloseFile(opened.handle);
      return false;
    }
    if (read.outcome != ReadOutcome::kLine) break;
    ++line_number_;
    std::copy(line.begin(), line.end(), written.bytes.begin());
    written.cut = read.dropped > 0;
    written.full_length = kLineLength + read.dropped;
    written.size = written.cut ? kLineLength + std::min(read.dropped, kSpillLength)
                               : TrimTrailingBlanks(View(line)).size();
    const TextKind kind = KindOfText(written.view(), written.cut && read.dropped > kSpillLength);
    written.utf8 = kind == TextKind::kUtf8;
    if (line_number_ == 1 && written.view().starts_with("\xEF\xBB\xBF")) {
      table.byte_order_mark = true;
    }
    if (kind == TextKind::kUtf8 && table.first_utf8_line == 0) {
      table.first_utf8_line = line_number_;
    }
    if (kind == TextKind::kOther) table.any_other = true;

    const TakenLine taken = TakeLine(line, table_index, state_.store, state_.counters);
    CheckLine(table_index, line, written, taken);
  }
  platform_.CloseFile(opened.handle);
  table.lines = line_number_;
  return true;
}

bool IsUtf8Table(const TableState& table) {
  return table.byte_order_mark || (table.first_utf8_line != 0 && !table.any_other);
}

void Checker::FinishTableEncoding(std::int32_t table_index) {
  const TableState& table = state_.tables[table_index - 1];
  if (!IsUtf8Table(table)) return;
  FileFinding(table_index);
  if (table.byte_order_mark) {
    out_.Line(say::kUtf8TableBom);
  } else {
    out_.Line(say::kUtf8TableFromLine, {table.first_utf8_line});
  }
}

void Checker::CheckEncodingsAgree() {
  bool utf8 = false;
  bool sjis = false;
  for (std::int32_t t = 0; t < table_count_; ++t) {
    const TableState& table = state_.tables[static_cast<std::size_t>(t)];
    if (IsUtf8Table(table)) {
      utf8 = true;
    } else if (table.any_other) {
      sjis = true;
    }
  }
  if (!(utf8 && sjis)) return;
  mixed_encodings_ = true;
  StartFinding();
  out_.Line(say::kOverAll);
  out_.Say(say::kIndent);
  out_.Line(say::kMixedEncodings);
  for (std::int32_t t = 0; t < table_count_; ++t) {
    const TableState& table = state_.tables[static_cast<std::size_t>(t)];
    if (!IsUtf8Table(table) && !table.any_other) continue;
    out_.Say(say::kListIndent);
    out_.Line(say::kEncodingOfTable,
              {Arg::FileName(kLetters[t]), Arg::FileName(table.name),
               IsUtf8Table(table) ? Arg(say::kUtf8Name) : Arg(say::kSjisName)});
  }
}

// ---------------------------------------------------------------------------
// Over all tables.

void Checker::SayPlaces(std::int32_t key, bool same_table_only, std::int32_t table_index) {
  std::size_t listed = 0;
  std::int32_t unlisted = 0;
  for (std::int32_t record = state_.index.first_record(key); record != KeyIndex::kNoRecord;
       record = state_.index.next_record(record)) {
    const auto at = static_cast<std::size_t>(record);
    const std::int32_t table = state_.store.tableno[at];
    if (same_table_only && table != table_index) continue;
    if (listed == kListedPlaces) {
      ++unlisted;
      continue;
    }
    if (listed > 0) out_.Say(say::kListSeparator);
    out_.Say(say::kPlaceInList,
             {Arg::FileName(state_.tables[static_cast<std::size_t>(table - 1)].name),
              state_.line_of[at]});
    ++listed;
  }
  if (unlisted > 0) out_.Say(say::kListMore, {unlisted});
}

void Checker::CheckKeys() {
  state_.index.Build(state_.store, stored_);
  bool heading = mixed_encodings_;
  const auto start = [&] {
    if (!heading) out_.Line(say::kOverAll);
    heading = true;
    StartFinding();
    out_.Say(say::kIndent);
  };
  // The lines of the finding, on a line of their own.
  const auto places = [&](std::int32_t key, bool same_table_only, std::int32_t table_index) {
    out_.Say(say::kListIndent);
    SayPlaces(key, same_table_only, table_index);
    out_.EndLine();
  };
  for (std::int32_t key = 0; key < state_.index.key_count(); ++key) {
    const auto first = static_cast<std::size_t>(state_.index.first_record(key));
    const std::string_view name = TrimTrailingBlanks(View(state_.store.name[first]));
    const std::string_view code = TrimTrailingBlanks(View(state_.store.birth[first]));
    const bool utf8 =
        KindOfText(name, false) == TextKind::kUtf8 || KindOfText(code, false) == TextKind::kUtf8;
    const Arg quoted_name = Arg::TableBytes(name, utf8);
    const Arg quoted_code = Arg::TableBytes(code, utf8);
    const std::int32_t records = state_.index.record_count(key);
    if (records > kMaxRecordsPerExaminee) {
      run_stops_ = true;
      start();
      out_.Line(say::kMoreThanFour, {quoted_name, quoted_code, records});
      places(key, false, 0);
    }
    std::array<std::int32_t, kTableCount> per_table{};
    bool cut_collision = false;
    for (std::int32_t record = static_cast<std::int32_t>(first); record != KeyIndex::kNoRecord;
         record = state_.index.next_record(record)) {
      const auto at = static_cast<std::size_t>(record);
      ++per_table[static_cast<std::size_t>(state_.store.tableno[at] - 1)];
      if (state_.uncut_key[at] != state_.uncut_key[first]) cut_collision = true;
    }
    // Lines that only the cut made one examinee are said to be so; calling
    // them the same examinee twice would mislead.
    for (std::int32_t t = 1; t <= kTableCount && !cut_collision; ++t) {
      const std::int32_t count = per_table[static_cast<std::size_t>(t - 1)];
      if (count < 2) continue;
      start();
      out_.Line(say::kDuplicate, {Arg::FileName(kLetters[t - 1]), quoted_name, quoted_code, count});
      places(key, true, t);
    }
    if (cut_collision) {
      start();
      out_.Line(say::kCutCollision, {quoted_name, quoted_code});
      places(key, false, 0);
    }
  }
}

// The byte after which the file's own name begins: just after the last
// '/' or '\' (a CP932 trail byte 0x5C is no separator), 0 when none.
std::size_t FileNameStart(std::string_view path, bool cp932) {
  std::size_t start = 0;
  std::size_t at = 0;
  while (at < path.size()) {
    const char byte = path[at];
    if (byte == '/' || byte == '\\') start = at + 1;
    at += cp932 ? DecodeCp932(path.substr(at)).length : 1;
  }
  return start;
}

void Checker::CheckReportName() {
  TableState& table_a = state_.tables[0];
  const FileNameBuffer& answer = table_a.answer;
  if (table_a.name.size() > kFileNameLength) {
    FileFinding(1);
    out_.Line(say::kNameTooLong);
  }
  const std::size_t dot = FirstOccurrence(View(answer), ".");
  if (dot == 0) {
    run_stops_ = true;
    FileFinding(1);
    out_.Line(say::kNoDot, {Arg::FileName(table_a.name)});
    return;
  }
  const ReportName report(answer, dot);
  const bool cp932_names = platform_.FileNameEncoding() == TextEncoding::kCp932;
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
    FileFinding(1);
    const bool hidden = report.view()[report_name_start] == '.';
    out_.Line(say::kOddReportName,
              {Arg::FileName(report.view()), hidden ? say::kHiddenFile : say::kNothing});
  }
  const IdentifyResult report_identity = platform_.IdentifyPath(report.view());
  // No such file yet: the run creates it. A file that cannot be told apart
  // from the tables is left to the run, which refuses it with a reason.
  if (!report_identity.error.ok()) return;
  for (std::int32_t t = 1; t <= table_count_; ++t) {
    const TableState& table = state_.tables[static_cast<std::size_t>(t - 1)];
    if (!table.identified || !(table.id == report_identity.id)) continue;
    run_stops_ = true;
    FileFinding(t);
    if (t == 1) {
      out_.Line(say::kReportIsTableA, {Arg::FileName(report.view())});
    } else {
      out_.Line(say::kReportIsTable,
                {Arg::FileName(kLetters[t - 1]), Arg::FileName(report.view())});
    }
    return;
  }
  out_.Line(say::kReportReplaces);
}

int Checker::Run(std::span<const std::string_view> tables, CheckSummary* summary) {
  state_.counters = RunCounters{};
  table_count_ = static_cast<std::int32_t>(tables.size());
  for (std::size_t t = 0; t < tables.size(); ++t) {
    TableState& table = state_.tables[t];
    table = TableState{};
    table.name = tables[t];
    // The answer buffer of tallyweave: the name cut to 128 bytes, blanks after it.
    table.answer.fill(' ');
    tables[t].copy(table.answer.data(), std::min(tables[t].size(), kFileNameLength));
  }
  for (std::int32_t t = 1; t <= table_count_; ++t) {
    if (!ReadTable(t)) return kCheckCannotRun;
    ShowMoreOfKinds(t);
    FinishTableEncoding(t);
    const TableState& table = state_.tables[static_cast<std::size_t>(t - 1)];
    out_.Line(
        say::kTableCounts,
        {table.lines, state_.counters.ntab[static_cast<std::size_t>(t - 1)], table.passed_over});
  }
  CheckEncodingsAgree();
  CheckKeys();
  CheckReportName();
  out_.Line(say::kTotals, {stored_, state_.index.key_count()});
  if (run_stops_) out_.Line(say::kRunStops);
  if (findings_ == 0) {
    out_.Line(say::kClean);
  } else {
    out_.Line(say::kFindingCount, {findings_});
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
    summary->findings = findings_;
  }
  return findings_ == 0 ? kCheckClean : kCheckFindings;
}

// ---------------------------------------------------------------------------
// Arguments.

struct Options {
  bool help = false;
  bool version = false;
  bool english = false;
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

int CheckWith(Platform& platform, const Options& options, UserText& out, CheckSummary* summary) {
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
  Checker checker(platform, out);
  return checker.Run(std::span(options.tables.data(), options.table_count), summary);
}

}  // namespace

int RunCheck(Platform& platform, std::span<const std::string_view> arguments,
             CheckSummary* summary) {
  const Options options = ParseOptions(arguments);
  const TextEncoding encoding =
      options.encoding_given ? options.encoding : platform.UserTextEncoding();
  int status = kCheckClean;
  {
    UserText out(platform, encoding, platform.FileNameEncoding(), options.english,
                 /*as_bytes=*/options.encoding_given);
    status = CheckWith(platform, options, out, summary);
    if (platform.OwnsConsoleWindow()) {
      out.EndLine();
      out.Say(say::kPressReturn);
    }
  }
  if (platform.OwnsConsoleWindow()) {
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
