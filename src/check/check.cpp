#include "check/check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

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

#ifndef TW_VERSION
#define TW_VERSION "0"
#endif

namespace tw {
namespace {

// ---------------------------------------------------------------------------
// Phrases. {0} to {9} are filled in the order of each call's arguments.

constexpr Phrase kUsage(
    u8"使い方: tallyweave-check [--english] [--encoding=utf8|cp932] A.csv [B.csv [C.csv "
    u8"[D.csv]]]",
    u8"Usage: tallyweave-check [--english] [--encoding=utf8|cp932] A.csv [B.csv [C.csv "
    u8"[D.csv]]]");
constexpr Phrase kHelp(
    u8"tallyweave に渡す成績表を、tallyweave と同じ読み方で読み、統合表がファイルの見た目"
    u8"\nどおりにならない所をすべて示します。表は tallyweave に答える順（A, B, C, D）に"
    u8"\n並べてください。ファイルを tallyweave-check.exe にドロップしても使えます。"
    u8"\n"
    u8"\n  --english          英語で表示します"
    u8"\n  --encoding=utf8    UTF-8 で出力します（cp932 なら Shift_JIS）"
    u8"\n  --help, --version  この説明、版を表示します"
    u8"\n"
    u8"\n終了コード: 0 問題なし、1 指摘あり、2 表が読めない・引数の誤り",
    u8"Reads the score tables you would give to tallyweave, exactly as tallyweave reads"
    u8"\nthem, and shows every place where the report will not show what a file seems"
    u8"\nto say. Give the tables in the order you would answer them (A, B, C, D); on"
    u8"\nWindows you may also drop the files on tallyweave-check.exe."
    u8"\n"
    u8"\n  --english          messages in English (Japanese by default)"
    u8"\n  --encoding=utf8    write UTF-8 (cp932: Shift_JIS) whatever the console uses"
    u8"\n  --help, --version  this text, the version"
    u8"\n"
    u8"\nExit status: 0 nothing to fix, 1 findings, 2 a table cannot be read or the"
    u8"\narguments are wrong.");
constexpr Phrase kUnknownOption(u8"知らないオプションです: {0}", u8"Unknown option: {0}");
constexpr Phrase kNoTables(u8"表のファイル名を 1 つから 4 つ指定してください。",
                           u8"Name one to four table files.");
constexpr Phrase kTooManyTables(u8"表は 4 つ（A から D）までです。",
                                u8"At most four tables (A to D).");
constexpr Phrase kCannotOpen(u8"{0}: 読めません（{1}）", u8"{0}: cannot be read ({1})");
constexpr Phrase kCannotRead(u8"{0}: {1} 行目の後で読み取りに失敗しました（{2}）",
                             u8"{0}: reading failed after line {1} ({2})");
constexpr Phrase kNoSuchFile(u8"ファイルがありません", u8"no such file");
constexpr Phrase kPermissionDenied(u8"読む権限がありません", u8"permission denied");
constexpr Phrase kIsDirectory(u8"フォルダーです", u8"it is a folder");
constexpr Phrase kPressReturn(u8"リターンを押すと閉じます。",
                              u8"Press Return to close this window.");

constexpr Phrase kTableHeading(u8"表 {0}: {1}", u8"Table {0}: {1}");
constexpr Phrase kTableCounts(u8"  {0} 行: {1} 件を読み込み、{2} 行を読み飛ばします。",
                              u8"  lines: {0}; records stored: {1}; lines passed over: {2}.");
constexpr Phrase kMoreOfKind(u8"  {0}: ほかに {1} 行、同じ種類の指摘があります（{2}）。",
                             u8"  {0}: more lines like this ({2}): {1}.");
constexpr Phrase kPlace(u8"  {0} の {1} 行目: ", u8"  {0}, line {1}: ");
constexpr Phrase kFilePlace(u8"  {0}: ", u8"  {0}: ");
constexpr Phrase kIndent(u8"  ", u8"  ");
constexpr Phrase kListIndent(u8"    ", u8"    ");
constexpr Phrase kPlaceInList(u8"{0} の {1} 行目", u8"{0} line {1}");
constexpr Phrase kListSeparator(u8"、", u8", ");
constexpr Phrase kListMore(u8" ほか {0} 行", u8" and {0} more");
constexpr Phrase kOverAll(u8"表全体:", u8"Over all tables:");
constexpr Phrase kReportIs(u8"統合表: {0}（tallyweave を起動するフォルダーに書かれます）",
                           u8"Report: {0} (written in the folder tallyweave starts in)");
constexpr Phrase kReportIsIn(u8"統合表: {0}（フォルダー {1} に書かれます）",
                             u8"Report: {0} (written in the folder {1})");
constexpr Phrase kReportReplaces(u8"  同じ名前のファイルがあります。統合すると置き換えられます。",
                                 u8"  A file of that name exists; the run replaces it.");
constexpr Phrase kTotals(u8"合計: {0} 件、{1} 人（統合表は {1} 行）",
                         u8"In all: records {0}, examinees {1} (rows of the report: {1}).");
constexpr Phrase kRunStops(
    u8"tallyweave は途中で止まり、統合表は完成しません（上の「止まります」を参照）。",
    u8"tallyweave will stop before the report is complete (see \u201cstops\u201d "
    u8"above).");
constexpr Phrase kClean(u8"指摘はありません。統合表は表の見た目どおりになります。",
                        u8"No findings: the report will show what the tables say.");
constexpr Phrase kFindingCount(
    u8"指摘 {0} 件: 統合表は表の見た目どおりにはなりません。",
    u8"Findings: {0}. The report will not show what the tables seem to say.");

// Kinds of findings, each with a short name for the "more lines" note.
enum class Kind {
  kEncoding,
  kQuotes,
  kNameCut,
  kCodeCut,
  kScore,
  kExamNumber,
  kPassedOver,
  kStop,
  kLongLine,
  kCount,
};
constexpr std::size_t kKindCount = static_cast<std::size_t>(Kind::kCount);
constexpr Phrase kKindNames[kKindCount] = {
    {u8"文字コード", u8"encoding"},
    {u8"引用符", u8"quotation marks"},
    {u8"長い氏名", u8"long names"},
    {u8"長い個別記号", u8"long codes"},
    {u8"得点", u8"scores"},
    {u8"受験番号", u8"exam numbers"},
    {u8"読み飛ばされる行", u8"lines passed over"},
    {u8"止まる行", u8"lines that stop the run"},
    {u8"長い行", u8"long lines"},
};
// Findings of one kind shown per table; the rest are counted.
constexpr std::int32_t kShownPerKind = 5;

constexpr Phrase kUtf8TableBom(
    u8"この表は Shift_JIS ではなく UTF-8 です（先頭に BOM があります）。氏名と個別記号は "
    u8"Shift_JIS の表と一致せず、統合表には 2 つの文字コードが混ざります。",
    u8"this table is UTF-8, not Shift_JIS (it begins with a byte order mark): its names and "
    u8"codes match no Shift_JIS table, and the report mixes two encodings.");
constexpr Phrase kUtf8TableFromLine(
    u8"この表は Shift_JIS ではなく UTF-8 です（{0} 行目から）。氏名と個別記号は Shift_JIS の"
    u8"表と一致せず、統合表には 2 つの文字コードが混ざります。",
    u8"this table is UTF-8, not Shift_JIS (from line {0} on): its names and codes match no "
    u8"Shift_JIS table, and the report mixes two encodings.");
constexpr Phrase kMixedEncodings(
    u8"表の文字コードがそろっていません。文字コードの違う表の間では、同じ人が一致しません。",
    u8"the tables are in different encodings: nobody matches between tables of different "
    u8"encodings.");
constexpr Phrase kEncodingOfTable(u8"表 {0} {1}: {2}", u8"table {0} {1}: {2}");
constexpr Phrase kUtf8Name(u8"UTF-8", u8"UTF-8");
constexpr Phrase kSjisName(u8"Shift_JIS", u8"Shift_JIS");

constexpr Phrase kQuotes(
    u8"表計算ソフトの引用符 \" はそのまま値の一部になります。統合表には氏名「{0}」、"
    u8"個別記号「{1}」、得点 {2} が載ります。",
    u8"a spreadsheet's quotation marks \" stay part of the values: the report shows the "
    u8"name \u201c{0}\u201d, the code \u201c{1}\u201d and the score {2}.");
constexpr Phrase kQuotedComma(
    u8"引用符の中のカンマも区切りになり、欄がずれます。統合表には氏名「{0}」、個別記号「{1}」、"
    u8"得点 {2} が載ります。",
    u8"a comma inside quotation marks separates fields too, so the fields shift: the report "
    u8"shows the name \u201c{0}\u201d, the code \u201c{1}\u201d and the score {2}.");
constexpr Phrase kNameCut(
    u8"氏名「{0}」は {1} バイトあり、先頭 24 バイト「{2}」だけが残ります{3}。",
    u8"the name \u201c{0}\u201d is {1} bytes long; only its first 24 bytes \u201c{2}\u201d are "
    u8"kept{3}.");
constexpr Phrase kCodeCut(
    u8"個別記号「{0}」は {1} バイトあり、先頭 10 バイト「{2}」だけが残ります{3}。",
    u8"the code \u201c{0}\u201d is {1} bytes long; only its first 10 bytes \u201c{2}\u201d are "
    u8"kept{3}.");
constexpr Phrase kCutInsideCharacter(u8"（2 バイト文字の途中で切れます）",
                                     u8", cut inside a character");
constexpr Phrase kScoreEmpty(
    u8"得点が空です。統合表には {0} と載ります（欠席なら -1 などと書くと区別できます）。",
    u8"the score is empty: the report shows {0} (write -1 or the like "
    u8"for an absentee to tell the two apart).");
constexpr Phrase kScoreNotNumber(
    u8"得点「{0}」は数値ではありません。統合表には {1} と載ります（欠席なら -1 "
    u8"などと書くと区別できます）。",
    u8"the score \u201c{0}\u201d is not a number: the report shows {1} (write -1 or the like for "
    u8"an "
    u8"absentee to tell the two apart).");
constexpr Phrase kScoreFullWidth(
    u8"得点「{0}」は全角数字です。統合表には {1} と載ります。",
    u8"the score \u201c{0}\u201d is written in full-width digits: the report "
    u8"shows {1}.");
constexpr Phrase kScoreOther(u8"得点「{0}」は {1} と読まれます。",
                             u8"the score \u201c{0}\u201d is read as {1}.");
constexpr Phrase kScoreRange(
    u8"得点「{0}」は統合表の得点欄（-99.99 から 999.99）に入らず、****** と載ります。",
    u8"the score \u201c{0}\u201d does not fit the report's score field (-99.99 to 999.99): it "
    u8"shows "
    u8"******.");
constexpr Phrase kExamDecimals(
    u8"受験番号「{0}」に小数があります。統合表には {1} と載ります。",
    u8"the exam number \u201c{0}\u201d has decimals: the report shows {1}.");
constexpr Phrase kExamOther(u8"受験番号「{0}」は {1} と読まれます。",
                            u8"the exam number \u201c{0}\u201d is read as {1}.");
constexpr Phrase kExamRange(
    u8"受験番号「{0}」は統合表の受験番号欄（7 桁）に入らず、******* と載ります。",
    u8"the exam number \u201c{0}\u201d does not fit the report's 7-column exam number field: it "
    u8"shows "
    u8"*******.");
constexpr Phrase kPassedOver(
    u8"この行は読み飛ばされます（{0}）が、得点欄に「{1}」とあります。「{2}」は統合表に載りません。",
    u8"this line is passed over ({0}) although its score field holds \u201c{1}\u201d: "
    u8"\u201c{2}\u201d is not in the report.");
constexpr Phrase kFirstFieldEmpty(u8"最初の欄が空です", u8"its first field is empty");
constexpr Phrase kFirstFieldFullWidth(u8"受験番号が全角数字です",
                                      u8"the exam number is in full-width digits");
constexpr Phrase kFirstNumberZero(u8"最初の数値が 0 です", u8"its first number is 0");
constexpr Phrase kFirstFieldNoNumber(u8"最初の欄に数値がありません",
                                     u8"its first field holds no number");
constexpr Phrase kMalformed(
    u8"受験番号 {0} があるのにカンマが {1} 個しかありません。tallyweave はここで形式エラー"
    u8"（{2} 件目）を表示して止まります。",
    u8"there is an exam number ({0}) but fewer than three commas ({1}): tallyweave stops here "
    u8"with a format error (record {2}).");
constexpr Phrase kOverflow(
    u8"5001 件目の記録です。tallyweave は 5000 "
    u8"件までしか読めず、ここでメモリオーバーを表示して止まります。",
    u8"this is record 5001: tallyweave holds 5000 records and stops here with a memory "
    u8"overflow.");
constexpr Phrase kLongLine(
    u8"行が {0} バイトあります。81 バイト目からの「{1}」は読まれません。",
    u8"the line is {0} bytes long; from byte 81 on, \u201c{1}\u201d is not read.");
constexpr Phrase kSameFile(u8"{0} と同じファイルです。中の人はみな 2 回数えられます。",
                           u8"this is the same file as {0}: everybody in it is counted twice.");
constexpr Phrase kDuplicate(
    u8"表 {0} に同じ人「{1}」「{2}」が {3} 回あります。統合表には最後の行の受験番号と得点だけが"
    u8"載ります:",
    u8"the same examinee \u201c{1}\u201d \u201c{2}\u201d is in table {0} {3} times; the report "
    u8"shows the exam number and score of the last of them only:");
constexpr Phrase kMoreThanFour(
    u8"「{0}」「{1}」の記録が {2} 件あります。1 人 4 件までのため、tallyweave は統合の途中で"
    u8"止まります:",
    u8"\u201c{0}\u201d \u201c{1}\u201d has {2} records; at most four are allowed, so "
    u8"tallyweave stops while merging:");
constexpr Phrase kCutCollision(
    u8"切り詰めると同じ「{0}」「{1}」になる、氏名か個別記号の違う行があります。統合表では 1 人に"
    u8"なります:",
    u8"lines whose names or codes differ become the same \u201c{0}\u201d \u201c{1}\u201d once "
    u8"cut; the report makes them one examinee:");
constexpr Phrase kNoDot(
    u8"表 A の名前「{0}」にドット \".\" がありません。tallyweave "
    u8"は統合表の名前を作れずに止まります。",
    u8"table A's name \u201c{0}\u201d has no dot \".\": tallyweave cannot name the report and "
    u8"stops.");
constexpr Phrase kNameTooLong(
    u8"名前が 128 バイトを超えます。tallyweave が読むのは先頭 128 バイトだけです。",
    u8"the name is longer than 128 bytes; tallyweave reads only its first 128 bytes.");
constexpr Phrase kOddReportName(
    u8"表 A の名前の最初のドットはファイル名の拡張子のドットではありません。統合表は {0} "
    u8"という名前{1}で書かれます。",
    u8"the first dot of table A's name is not that of its extension: the report is written as "
    u8"{0}{1}.");
constexpr Phrase kHiddenFile(u8"の隠しファイル", u8", a hidden file");
constexpr Phrase kNothing(u8"", u8"");
constexpr Phrase kReportIsTableA(
    u8"統合表の名前 {0} は表 A 自身です。tallyweave は統合表を作れずに止まります。",
    u8"the report's name {0} is table A itself: tallyweave cannot create the report and stops.");
constexpr Phrase kReportIsTable(
    u8"表 {0} は統合表 {1} と同じファイルです。tallyweave は表 {0} を開けずに止まります。",
    u8"table {0} is the report file {1}: tallyweave cannot open table {0} and stops.");

constexpr std::string_view kLetters[kTableCount] = {"A", "B", "C", "D"};

// ---------------------------------------------------------------------------
// Storage, sized at the start and never grown.

// Bytes of a long line kept beyond the 80 the loader reads, to show what
// a person sees there.
constexpr std::size_t kSpillLength = 176;
// Bytes of a dropped line end shown in a finding.
constexpr std::size_t kShownTailLength = 40;
// Places listed in one finding about several lines.
constexpr std::size_t kListedPlaces = 6;

struct TableState {
  std::array<char, kFileNameLength> answer_bytes{};  // as tallyweave's answer buffer
  std::string_view name;                             // the argument, as given
  FileId id;
  bool identified = false;  // `id` is known
  std::int32_t lines = 0;
  std::int32_t passed_over = 0;
  bool byte_order_mark = false;
  bool any_other = false;  // some line that is neither ASCII nor UTF-8
  std::int32_t first_utf8_line = 0;
  std::array<std::int32_t, kKindCount> kind_counts{};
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
  bool StartLineFinding(std::int32_t table_index, Kind kind);
  void StartFinding() { ++findings_; }
  void FileFinding(std::int32_t table_index) {
    ++findings_;
    out_.Say(kFilePlace, {Arg::FileName(state_.tables[table_index - 1].name)});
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

bool Checker::StartLineFinding(std::int32_t table_index, Kind kind) {
  ++findings_;
  TableState& table = state_.tables[table_index - 1];
  if (++table.kind_counts[static_cast<std::size_t>(kind)] > kShownPerKind) return false;
  out_.Say(kPlace, {Arg::FileName(table.name), line_number_});
  return true;
}

void Checker::ShowMoreOfKinds(std::int32_t table_index) {
  const TableState& table = state_.tables[table_index - 1];
  for (std::size_t kind = 0; kind < kKindCount; ++kind) {
    const std::int32_t more = table.kind_counts[kind] - kShownPerKind;
    if (more > 0) out_.Line(kMoreOfKind, {Arg::FileName(table.name), more, kKindNames[kind]});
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
  if (!StartLineFinding(table_index, Kind::kLongLine)) return;
  out_.Line(kLongLine,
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
  if (!StartLineFinding(table_index, Kind::kPassedOver)) return;
  const std::string_view first = TrimmedValue(written.field(0));
  const Phrase& why = first.empty()                            ? kFirstFieldEmpty
                      : HasFullWidthDigit(first, written.utf8) ? kFirstFieldFullWidth
                      : HasAsciiDigit(first)                   ? kFirstNumberZero
                                                               : kFirstFieldNoNumber;
  out_.Line(kPassedOver, {why, Arg::TableBytes(score, written.utf8),
                          Arg::TableBytes(TrimmedValue(written.field(1)), written.utf8)});
}

void Checker::CheckExamNumber(std::int32_t table_index, const WrittenLine& written,
                              std::int32_t exam_number) {
  FieldBuffer buffer;
  const std::string_view shown = Shown(RenderInteger(exam_number, 7, buffer));
  const std::string_view value = TrimmedValue(written.field(0));
  if (shown.front() == '*') {
    if (!StartLineFinding(table_index, Kind::kExamNumber)) return;
    out_.Line(kExamRange, {Arg::TableBytes(value, written.utf8)});
    return;
  }
  if (IsPlainNumber(value, /*decimals_allowed=*/false, written.utf8)) return;
  if (!StartLineFinding(table_index, Kind::kExamNumber)) return;
  const bool decimals =
      IsPlainNumber(value, /*decimals_allowed=*/true, written.utf8) && HasDot(value);
  out_.Line(decimals ? kExamDecimals : kExamOther,
            {Arg::TableBytes(value, written.utf8), static_cast<std::int64_t>(exam_number)});
}

void Checker::CheckScore(std::int32_t table_index, const WrittenLine& written, float score) {
  FieldBuffer buffer;
  const std::string_view shown = Shown(RenderReal(score, 6, 2, buffer));
  const std::string_view value = TrimmedValue(written.field(3));
  const Arg quoted_value = Arg::TableBytes(value, written.utf8);
  const Arg quoted_shown = Arg::TableBytes(shown, false);
  if (value.empty()) {
    if (StartLineFinding(table_index, Kind::kScore)) out_.Line(kScoreEmpty, {quoted_shown});
  } else if (HasFullWidthDigit(value, written.utf8)) {
    if (StartLineFinding(table_index, Kind::kScore)) {
      out_.Line(kScoreFullWidth, {quoted_value, quoted_shown});
    }
  } else if (!HasAsciiDigit(value)) {
    if (StartLineFinding(table_index, Kind::kScore)) {
      out_.Line(kScoreNotNumber, {quoted_value, quoted_shown});
    }
  } else if (shown.front() == '*') {
    if (StartLineFinding(table_index, Kind::kScore)) out_.Line(kScoreRange, {quoted_value});
  } else if (!IsPlainNumber(value, /*decimals_allowed=*/true, written.utf8) ||
             !CloseToWritten(score, value, written.utf8)) {
    if (StartLineFinding(table_index, Kind::kScore)) {
      out_.Line(kScoreOther, {quoted_value, quoted_shown});
    }
  }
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
    if (!StartLineFinding(table_index, Kind::kQuotes)) return;
    FieldBuffer buffer;
    const Arg shown_score =
        Arg::TableBytes(Shown(RenderReal(state_.store.score[at], 6, 2, buffer)), false);
    out_.Line(
        quoted_comma ? kQuotedComma : kQuotes,
        {Arg::TableBytes(name, written.utf8), Arg::TableBytes(code, written.utf8), shown_score});
    // The fields a person sees are not those the program reads: nothing
    // more to compare on this line.
    return;
  }
  if (written_name.size() > kNameLength && !OnlyBlanksFrom(written_name, kNameLength)) {
    if (StartLineFinding(table_index, Kind::kNameCut)) {
      const bool split = CutSplitsCharacter(written_name, kNameLength, written.utf8);
      out_.Line(kNameCut,
                {Arg::TableBytes(written_name, written.utf8),
                 static_cast<std::int64_t>(written_name.size()),
                 Arg::TableBytes(name, written.utf8), split ? kCutInsideCharacter : kNothing});
    }
  }
  if (written_code.size() > kBirthLength && !OnlyBlanksFrom(written_code, kBirthLength)) {
    if (StartLineFinding(table_index, Kind::kCodeCut)) {
      const bool split = CutSplitsCharacter(written_code, kBirthLength, written.utf8);
      out_.Line(kCodeCut,
                {Arg::TableBytes(written_code, written.utf8),
                 static_cast<std::int64_t>(written_code.size()),
                 Arg::TableBytes(code, written.utf8), split ? kCutInsideCharacter : kNothing});
    }
  }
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
      if (StartLineFinding(table_index, Kind::kStop)) {
        out_.Line(kMalformed, {static_cast<std::int64_t>(taken.exam_number),
                               static_cast<std::int64_t>(taken.comma_count),
                               static_cast<std::int64_t>(state_.counters.nrec)});
      }
      // The lines after it are checked as if it were mended.
      --state_.counters.nrec;
      return;
    case LineOutcome::kOverflow:
      run_stops_ = true;
      if (!overflow_shown_ && StartLineFinding(table_index, Kind::kStop)) {
        out_.Line(kOverflow);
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
      return Arg(kNoSuchFile);
    case ErrorKind::kPermission:
      return Arg(kPermissionDenied);
    case ErrorKind::kIsDirectory:
      return Arg(kIsDirectory);
    default:
      return Arg::FileName(platform.ErrorText(error));
  }
}

bool Checker::ReadTable(std::int32_t table_index) {
  TableState& table = state_.tables[table_index - 1];
  out_.Line(kTableHeading, {Arg::FileName(kLetters[table_index - 1]), Arg::FileName(table.name)});
  // Opened as tallyweave opens it: the answer without its trailing blanks.
  const std::string_view name = TrimTrailingBlanks(View(table.answer_bytes));
  const OpenResult opened = platform_.OpenFile(name, Access::kRead, /*create=*/false);
  if (!opened.error.ok()) {
    out_.Line(kCannotOpen, {Arg::FileName(table.name), ReasonOf(platform_, opened.error)});
    return false;
  }
  const IdentifyResult identity = platform_.IdentifyFile(opened.handle);
  table.id = identity.id;
  table.identified = identity.error.ok();
  for (std::int32_t other = 1; other < table_index; ++other) {
    const TableState& earlier = state_.tables[other - 1];
    if (table.identified && earlier.identified && table.id == earlier.id) {
      FileFinding(table_index);
      out_.Line(kSameFile, {Arg::FileName(earlier.name)});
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
      out_.Line(kCannotRead, {Arg::FileName(table.name), line_number_,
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
    out_.Line(kUtf8TableBom);
  } else {
    out_.Line(kUtf8TableFromLine, {table.first_utf8_line});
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
  out_.Line(kOverAll);
  out_.Say(kIndent);
  out_.Line(kMixedEncodings);
  for (std::int32_t t = 0; t < table_count_; ++t) {
    const TableState& table = state_.tables[static_cast<std::size_t>(t)];
    if (!IsUtf8Table(table) && !table.any_other) continue;
    out_.Say(kListIndent);
    out_.Line(kEncodingOfTable, {Arg::FileName(kLetters[t]), Arg::FileName(table.name),
                                 IsUtf8Table(table) ? Arg(kUtf8Name) : Arg(kSjisName)});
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
    if (listed > 0) out_.Say(kListSeparator);
    out_.Say(kPlaceInList, {Arg::FileName(state_.tables[static_cast<std::size_t>(table - 1)].name),
                            state_.line_of[at]});
    ++listed;
  }
  if (unlisted > 0) out_.Say(kListMore, {unlisted});
}

void Checker::CheckKeys() {
  state_.index.Build(state_.store, stored_);
  bool heading = mixed_encodings_;
  const auto start = [&] {
    if (!heading) out_.Line(kOverAll);
    heading = true;
    StartFinding();
    out_.Say(kIndent);
  };
  // The lines of the finding, on a line of their own.
  const auto places = [&](std::int32_t key, bool same_table_only, std::int32_t table_index) {
    out_.Say(kListIndent);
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
      out_.Line(kMoreThanFour, {quoted_name, quoted_code, records});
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
      out_.Line(kDuplicate, {Arg::FileName(kLetters[t - 1]), quoted_name, quoted_code, count});
      places(key, true, t);
    }
    if (cut_collision) {
      start();
      out_.Line(kCutCollision, {quoted_name, quoted_code});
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
  const FileNameBuffer& answer = reinterpret_cast<const FileNameBuffer&>(table_a.answer_bytes);
  if (table_a.name.size() > kFileNameLength) {
    FileFinding(1);
    out_.Line(kNameTooLong);
  }
  const std::size_t dot = FirstOccurrence(View(answer), ".");
  if (dot == 0) {
    run_stops_ = true;
    FileFinding(1);
    out_.Line(kNoDot, {Arg::FileName(table_a.name)});
    return;
  }
  const ReportName report(answer, dot);
  const bool cp932_names = platform_.FileNameEncoding() == TextEncoding::kCp932;
  const std::size_t report_name_start = FileNameStart(report.view(), cp932_names);
  if (report_name_start == 0) {
    out_.Line(kReportIs, {Arg::FileName(report.view())});
  } else {
    out_.Line(kReportIsIn, {Arg::FileName(report.view().substr(report_name_start)),
                            Arg::FileName(report.view().substr(0, report_name_start))});
  }
  const std::size_t name_start = FileNameStart(TrimTrailingBlanks(View(answer)), cp932_names);
  // `dot` counts from 1: the first dot is byte dot - 1.
  if (dot - 1 <= name_start) {
    FileFinding(1);
    const bool hidden = report.view()[report_name_start] == '.';
    out_.Line(kOddReportName, {Arg::FileName(report.view()), hidden ? kHiddenFile : kNothing});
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
      out_.Line(kReportIsTableA, {Arg::FileName(report.view())});
    } else {
      out_.Line(kReportIsTable, {Arg::FileName(kLetters[t - 1]), Arg::FileName(report.view())});
    }
    return;
  }
  out_.Line(kReportReplaces);
}

int Checker::Run(std::span<const std::string_view> tables, CheckSummary* summary) {
  state_.counters = RunCounters{};
  table_count_ = static_cast<std::int32_t>(tables.size());
  for (std::size_t t = 0; t < tables.size(); ++t) {
    TableState& table = state_.tables[t];
    table = TableState{};
    table.name = tables[t];
    // The answer buffer of tallyweave: the name cut to 128 bytes, blanks after it.
    table.answer_bytes.fill(' ');
    tables[t].copy(table.answer_bytes.data(), std::min(tables[t].size(), kFileNameLength));
  }
  for (std::int32_t t = 1; t <= table_count_; ++t) {
    if (!ReadTable(t)) return kCheckCannotRun;
    ShowMoreOfKinds(t);
    FinishTableEncoding(t);
    const TableState& table = state_.tables[static_cast<std::size_t>(t - 1)];
    out_.Line(kTableCounts, {table.lines, state_.counters.ntab[static_cast<std::size_t>(t - 1)],
                             table.passed_over});
  }
  CheckEncodingsAgree();
  CheckKeys();
  CheckReportName();
  out_.Line(kTotals, {stored_, state_.index.key_count()});
  if (run_stops_) out_.Line(kRunStops);
  if (findings_ == 0) {
    out_.Line(kClean);
  } else {
    out_.Line(kFindingCount, {findings_});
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

// A platform that hands text to standard output as it is: for an encoding
// the user chose, whatever the console would take.
class RawOutput : public Platform {
 public:
  explicit RawOutput(Platform& platform) : platform_(platform) {}
  IoResult ReadStandardInput(std::span<char> buffer) override {
    return platform_.ReadStandardInput(buffer);
  }
  void WriteStandardOutput(std::string_view bytes) override {
    platform_.WriteStandardOutput(bytes);
  }
  void WriteStandardError(std::string_view bytes) override { platform_.WriteStandardError(bytes); }
  OpenResult OpenFile(std::string_view name, Access access, bool create) override {
    return platform_.OpenFile(name, access, create);
  }
  IdentifyResult IdentifyPath(std::string_view name) override {
    return platform_.IdentifyPath(name);
  }
  IdentifyResult IdentifyFile(FileHandle file) override { return platform_.IdentifyFile(file); }
  IoResult ReadFile(FileHandle file, std::span<char> buffer) override {
    return platform_.ReadFile(file, buffer);
  }
  IoResult WriteFile(FileHandle file, std::string_view bytes) override {
    return platform_.WriteFile(file, bytes);
  }
  SysError TruncateFile(FileHandle file, std::uint64_t size) override {
    return platform_.TruncateFile(file, size);
  }
  SysError CloseFile(FileHandle file) override { return platform_.CloseFile(file); }
  std::string_view ErrorText(SysError error) override { return platform_.ErrorText(error); }
  std::string_view LocalDateText() override { return platform_.LocalDateText(); }

 private:
  Platform& platform_;
};

int CheckWith(Platform& platform, const Options& options, UserText& out, CheckSummary* summary) {
  if (!options.bad_option.empty()) {
    out.Line(kUnknownOption, {Arg::FileName(options.bad_option)});
    out.Line(kUsage);
    return kCheckCannotRun;
  }
  if (options.help) {
    out.Line(kUsage);
    out.EndLine();
    out.Line(kHelp);
    return kCheckClean;
  }
  if (options.version) {
    out.Line(Phrase(u8"tallyweave-check " TW_VERSION, u8"tallyweave-check " TW_VERSION));
    return kCheckClean;
  }
  if (options.table_count == 0 || options.table_count > kTableCount) {
    out.Line(options.table_count == 0 ? kNoTables : kTooManyTables);
    out.Line(kUsage);
    return kCheckCannotRun;
  }
  Checker checker(platform, out);
  return checker.Run(std::span(options.tables.data(), options.table_count), summary);
}

}  // namespace

int RunCheck(Platform& platform, std::span<const std::string_view> arguments,
             CheckSummary* summary) {
  const Options options = ParseOptions(arguments);
  RawOutput raw(platform);
  Platform& writer = options.encoding_given ? static_cast<Platform&>(raw) : platform;
  const TextEncoding encoding =
      options.encoding_given ? options.encoding : platform.UserTextEncoding();
  int status = kCheckClean;
  {
    UserText out(writer, encoding, platform.FileNameEncoding(), options.english);
    status = CheckWith(platform, options, out, summary);
    if (platform.OwnsConsoleWindow()) {
      out.EndLine();
      out.Say(kPressReturn);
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
