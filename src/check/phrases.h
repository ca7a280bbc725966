// Everything tallyweave-check says, in Japanese and in English, and the
// kinds of its findings. {0} to {9} in a phrase are filled with the
// arguments of the call that says it, in the order each language needs.
#ifndef TALLYWEAVE_CHECK_PHRASES_H_
#define TALLYWEAVE_CHECK_PHRASES_H_

#include <cstddef>
#include <cstdint>

#include "check/user_text.h"

#ifndef TW_VERSION
#define TW_VERSION "0"
#endif

namespace tw::phrases {

inline constexpr Phrase kUsage(
    u8"使い方: tallyweave-check [--english] [--encoding=utf8|cp932] A.csv [B.csv [C.csv "
    u8"[D.csv]]]",
    u8"Usage: tallyweave-check [--english] [--encoding=utf8|cp932] A.csv [B.csv [C.csv "
    u8"[D.csv]]]");
inline constexpr Phrase kHelp(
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
inline constexpr Phrase kVersion(u8"tallyweave-check " TW_VERSION,
                                 u8"tallyweave-check " TW_VERSION);
inline constexpr Phrase kUnknownOption(u8"知らないオプションです: {0}", u8"Unknown option: {0}");
inline constexpr Phrase kNoTables(u8"表のファイル名を 1 つから 4 つ指定してください。",
                                  u8"Name one to four table files.");
inline constexpr Phrase kTooManyTables(u8"表は 4 つ（A から D）までです。",
                                       u8"At most four tables (A to D).");
inline constexpr Phrase kCannotOpen(u8"{0}: 読めません（{1}）", u8"{0}: cannot be read ({1})");
inline constexpr Phrase kCannotRead(u8"{0}: {1} 行目の後で読み取りに失敗しました（{2}）",
                                    u8"{0}: reading failed after line {1} ({2})");
inline constexpr Phrase kNoSuchFile(u8"ファイルがありません", u8"no such file");
inline constexpr Phrase kPermissionDenied(u8"読む権限がありません", u8"permission denied");
inline constexpr Phrase kIsDirectory(u8"フォルダーです", u8"it is a folder");
inline constexpr Phrase kPressReturn(u8"リターンを押すと閉じます。",
                                     u8"Press Return to close this window.");

inline constexpr Phrase kTableHeading(u8"表 {0}: {1}", u8"Table {0}: {1}");
inline constexpr Phrase kTableCounts(
    u8"  {0} 行: {1} 件を読み込み、{2} 行を読み飛ばします。",
    u8"  lines: {0}; records stored: {1}; lines passed over: {2}.");
inline constexpr Phrase kMoreOfKind(u8"  {0}: ほかに {1} 行、同じ種類の指摘があります（{2}）。",
                                    u8"  {0}: more lines like this ({2}): {1}.");
inline constexpr Phrase kPlace(u8"  {0} の {1} 行目: ", u8"  {0}, line {1}: ");
inline constexpr Phrase kFilePlace(u8"  {0}: ", u8"  {0}: ");
inline constexpr Phrase kIndent(u8"  ", u8"  ");
inline constexpr Phrase kListIndent(u8"    ", u8"    ");
inline constexpr Phrase kPlaceInList(u8"{0} の {1} 行目", u8"{0} line {1}");
inline constexpr Phrase kListSeparator(u8"、", u8", ");
inline constexpr Phrase kListMore(u8" ほか {0} 行", u8" and {0} more");
inline constexpr Phrase kOverAll(u8"表全体:", u8"Over all tables:");
inline constexpr Phrase kReportIs(u8"統合表: {0}（tallyweave を起動するフォルダーに書かれます）",
                                  u8"Report: {0} (written in the folder tallyweave starts in)");
inline constexpr Phrase kReportIsIn(u8"統合表: {0}（フォルダー {1} に書かれます）",
                                    u8"Report: {0} (written in the folder {1})");
inline constexpr Phrase kReportReplaces(
    u8"  同じ名前のファイルがあります。統合すると置き換えられます。",
    u8"  A file of that name exists; the run replaces it.");
inline constexpr Phrase kTotals(u8"合計: {0} 件、{1} 人（統合表は {1} 行）",
                                u8"In all: records {0}, examinees {1} (rows of the report: {1}).");
inline constexpr Phrase kRunStops(
    u8"tallyweave は途中で止まり、統合表は完成しません（上の「止まります」を参照）。",
    u8"tallyweave will stop before the report is complete (see \u201cstops\u201d "
    u8"above).");
inline constexpr Phrase kClean(u8"指摘はありません。統合表は表の見た目どおりになります。",
                               u8"No findings: the report will show what the tables say.");
inline constexpr Phrase kFindingCount(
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
inline constexpr std::size_t kKindCount = static_cast<std::size_t>(Kind::kCount);
inline constexpr Phrase kKindNames[kKindCount] = {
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
inline constexpr std::int32_t kShownPerKind = 5;

inline constexpr Phrase kUtf8TableBom(
    u8"この表は Shift_JIS ではなく UTF-8 です（先頭に BOM があります）。氏名と個別記号は "
    u8"Shift_JIS の表と一致せず、統合表には 2 つの文字コードが混ざります。",
    u8"this table is UTF-8, not Shift_JIS (it begins with a byte order mark): its names and "
    u8"codes match no Shift_JIS table, and the report mixes two encodings.");
inline constexpr Phrase kUtf8TableFromLine(
    u8"この表は Shift_JIS ではなく UTF-8 です（{0} 行目から）。氏名と個別記号は Shift_JIS の"
    u8"表と一致せず、統合表には 2 つの文字コードが混ざります。",
    u8"this table is UTF-8, not Shift_JIS (from line {0} on): its names and codes match no "
    u8"Shift_JIS table, and the report mixes two encodings.");
inline constexpr Phrase kMixedEncodings(
    u8"表の文字コードがそろっていません。文字コードの違う表の間では、同じ人が一致しません。",
    u8"the tables are in different encodings: nobody matches between tables of different "
    u8"encodings.");
inline constexpr Phrase kEncodingOfTable(u8"表 {0} {1}: {2}", u8"table {0} {1}: {2}");
inline constexpr Phrase kUtf8Name(u8"UTF-8", u8"UTF-8");
inline constexpr Phrase kSjisName(u8"Shift_JIS", u8"Shift_JIS");

inline constexpr Phrase kQuotes(
    u8"表計算ソフトの引用符 \" はそのまま値の一部になります。統合表には氏名「{0}」、"
    u8"個別記号「{1}」、得点 {2} が載ります。",
    u8"a spreadsheet's quotation marks \" stay part of the values: the report shows the "
    u8"name \u201c{0}\u201d, the code \u201c{1}\u201d and the score {2}.");
inline constexpr Phrase kQuotedComma(
    u8"引用符の中のカンマも区切りになり、欄がずれます。統合表には氏名「{0}」、個別記号「{1}」、"
    u8"得点 {2} が載ります。",
    u8"a comma inside quotation marks separates fields too, so the fields shift: the report "
    u8"shows the name \u201c{0}\u201d, the code \u201c{1}\u201d and the score {2}.");
inline constexpr Phrase kNameCut(
    u8"氏名「{0}」は {1} バイトあり、先頭 24 バイト「{2}」だけが残ります{3}。",
    u8"the name \u201c{0}\u201d is {1} bytes long; only its first 24 bytes \u201c{2}\u201d are "
    u8"kept{3}.");
inline constexpr Phrase kCodeCut(
    u8"個別記号「{0}」は {1} バイトあり、先頭 10 バイト「{2}」だけが残ります{3}。",
    u8"the code \u201c{0}\u201d is {1} bytes long; only its first 10 bytes \u201c{2}\u201d are "
    u8"kept{3}.");
inline constexpr Phrase kCutInsideCharacter(u8"（2 バイト文字の途中で切れます）",
                                            u8", cut inside a character");
inline constexpr Phrase kScoreEmpty(
    u8"得点が空です。統合表には {1} と載ります（欠席なら -1 などと書くと区別できます）。",
    u8"the score is empty: the report shows {1} (write -1 or the like "
    u8"for an absentee to tell the two apart).");
inline constexpr Phrase kScoreNotNumber(
    u8"得点「{0}」は数値ではありません。統合表には {1} と載ります（欠席なら -1 "
    u8"などと書くと区別できます）。",
    u8"the score \u201c{0}\u201d is not a number: the report shows {1} (write -1 or the like for "
    u8"an "
    u8"absentee to tell the two apart).");
inline constexpr Phrase kScoreFullWidth(
    u8"得点「{0}」は全角数字です。統合表には {1} と載ります。",
    u8"the score \u201c{0}\u201d is written in full-width digits: the report "
    u8"shows {1}.");
inline constexpr Phrase kScoreOther(u8"得点「{0}」は {1} と読まれます。",
                                    u8"the score \u201c{0}\u201d is read as {1}.");
inline constexpr Phrase kScoreRange(
    u8"得点「{0}」は統合表の得点欄（-99.99 から 999.99）に入らず、****** と載ります。",
    u8"the score \u201c{0}\u201d does not fit the report's score field (-99.99 to 999.99): it "
    u8"shows "
    u8"******.");
inline constexpr Phrase kExamDecimals(
    u8"受験番号「{0}」に小数があります。統合表には {1} と載ります。",
    u8"the exam number \u201c{0}\u201d has decimals: the report shows {1}.");
inline constexpr Phrase kExamOther(u8"受験番号「{0}」は {1} と読まれます。",
                                   u8"the exam number \u201c{0}\u201d is read as {1}.");
inline constexpr Phrase kExamRange(
    u8"受験番号「{0}」は統合表の受験番号欄（7 桁）に入らず、******* と載ります。",
    u8"the exam number \u201c{0}\u201d does not fit the report's 7-column exam number field: it "
    u8"shows "
    u8"*******.");
inline constexpr Phrase kPassedOver(
    u8"この行は読み飛ばされます（{0}）が、得点欄に「{1}」とあります。「{2}」は統合表に載りません。",
    u8"this line is passed over ({0}) although its score field holds \u201c{1}\u201d: "
    u8"\u201c{2}\u201d is not in the report.");
inline constexpr Phrase kFirstFieldEmpty(u8"最初の欄が空です", u8"its first field is empty");
inline constexpr Phrase kFirstFieldFullWidth(u8"受験番号が全角数字です",
                                             u8"the exam number is in full-width digits");
inline constexpr Phrase kFirstNumberZero(u8"最初の数値が 0 です", u8"its first number is 0");
inline constexpr Phrase kFirstFieldNoNumber(u8"最初の欄に数値がありません",
                                            u8"its first field holds no number");
inline constexpr Phrase kMalformed(
    u8"受験番号 {0} があるのにカンマが {1} 個しかありません。tallyweave はここで形式エラー"
    u8"（{2} 件目）を表示して止まります。",
    u8"there is an exam number ({0}) but fewer than three commas ({1}): tallyweave stops here "
    u8"with a format error (record {2}).");
inline constexpr Phrase kOverflow(
    u8"5001 件目の記録です。tallyweave は 5000 "
    u8"件までしか読めず、ここでメモリオーバーを表示して止まります。",
    u8"this is record 5001: tallyweave holds 5000 records and stops here with a memory "
    u8"overflow.");
inline constexpr Phrase kLongLine(
    u8"行が {0} バイトあります。81 バイト目からの「{1}」は読まれません。",
    u8"the line is {0} bytes long; from byte 81 on, \u201c{1}\u201d is not read.");
inline constexpr Phrase kSameFile(
    u8"{0} と同じファイルです。中の人はみな 2 回数えられます。",
    u8"this is the same file as {0}: everybody in it is counted twice.");
inline constexpr Phrase kDuplicate(
    u8"表 {0} に同じ人「{1}」「{2}」が {3} 回あります。統合表には最後の行の受験番号と得点だけが"
    u8"載ります:",
    u8"the same examinee \u201c{1}\u201d \u201c{2}\u201d is in table {0} {3} times; the report "
    u8"shows the exam number and score of the last of them only:");
inline constexpr Phrase kMoreThanFour(
    u8"「{0}」「{1}」の記録が {2} 件あります。1 人 4 件までのため、tallyweave は統合の途中で"
    u8"止まります:",
    u8"\u201c{0}\u201d \u201c{1}\u201d has {2} records; at most four are allowed, so "
    u8"tallyweave stops while merging:");
inline constexpr Phrase kCutCollision(
    u8"切り詰めると同じ「{0}」「{1}」になる、氏名か個別記号の違う行があります。統合表では 1 人に"
    u8"なります:",
    u8"lines whose names or codes differ become the same \u201c{0}\u201d \u201c{1}\u201d once "
    u8"cut; the report makes them one examinee:");
inline constexpr Phrase kNoDot(
    u8"表 A の名前「{0}」にドット \".\" がありません。tallyweave "
    u8"は統合表の名前を作れずに止まります。",
    u8"table A's name \u201c{0}\u201d has no dot \".\": tallyweave cannot name the report and "
    u8"stops.");
inline constexpr Phrase kNameTooLong(
    u8"名前が 128 バイトを超えます。tallyweave が読むのは先頭 128 バイトだけです。",
    u8"the name is longer than 128 bytes; tallyweave reads only its first 128 bytes.");
inline constexpr Phrase kOddReportName(
    u8"表 A の名前の最初のドットはファイル名の拡張子のドットではありません。統合表は {0} "
    u8"という名前{1}で書かれます。",
    u8"the first dot of table A's name is not that of its extension: the report is written as "
    u8"{0}{1}.");
inline constexpr Phrase kHiddenFile(u8"の隠しファイル", u8", a hidden file");
inline constexpr Phrase kNothing(u8"", u8"");
inline constexpr Phrase kReportIsTableA(
    u8"統合表の名前 {0} は表 A 自身です。tallyweave は統合表を作れずに止まります。",
    u8"the report's name {0} is table A itself: tallyweave cannot create the report and stops.");
inline constexpr Phrase kReportIsTable(
    u8"表 {0} は統合表 {1} と同じファイルです。tallyweave は表 {0} を開けずに止まります。",
    u8"table {0} is the report file {1}: tallyweave cannot open table {0} and stops.");

}  // namespace tw::phrases

#endif  // TALLYWEAVE_CHECK_PHRASES_H_
