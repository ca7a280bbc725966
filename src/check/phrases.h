// Everything tallyweave-check says, in Japanese and in English. {0} to {9}
// in a phrase are filled with the arguments of the call that says it, in
// the order each language needs. Every finding says what the report will
// show and what to change in the table, in the spreadsheet's own terms
// where the change is in how the file was saved.
#ifndef TALLYWEAVE_CHECK_PHRASES_H_
#define TALLYWEAVE_CHECK_PHRASES_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "check/user_text.h"
#include "tables/record_store.h"

#ifndef TW_VERSION
// The value must be a quoted string: kVersion pastes it onto a u8 literal, and a neighbouring
// plain literal takes on the u8 prefix. With the fallback the program calls itself
// "tallyweave-check 0"; a bare 1.2 would not compile there.
#define TW_VERSION "0"
#endif

namespace tw::phrases {

// The letters A to D and the words "four" and 4 stand in the texts themselves, not in arguments,
// so a new table count would leave them wrong without a sign. This stops the build instead, and
// its message says which phrases to reword.
static_assert(kTableCount == 4,
              "kTableCount: the check's phrases kUsage, kHelp, kNoTables and kTooManyTables name "
              "the four tables A, B, C, D; word them for the new count");

// ---------------------------------------------------------------------------
// The command.

inline constexpr Phrase kUsage(
    u8"使い方: tallyweave-check [--english] [--encoding=utf8|cp932] [--fix] [--places|--json] "
    u8"A.csv [B.csv [C.csv [D.csv]]]",
    u8"Usage: tallyweave-check [--english] [--encoding=utf8|cp932] [--fix] [--places|--json] "
    u8"A.csv [B.csv [C.csv [D.csv]]]");
// Line breaks stand at the start of the literals, so the text ends without one and whoever prints
// it must add it. The exit codes 0, 1 and 2, the option names and the copy's name pattern repeat
// what the program does and must change together with it. The English text keeps the file type's
// Japanese name, since that is what the user has to find in the spreadsheet's menu.
inline constexpr Phrase kHelp(
    u8"tallyweave に渡す成績表を、tallyweave と同じ読み方で読み、統合表が表の見た目"
    u8"\nどおりにならない所と、その直し方をすべて示します。表は tallyweave に答える順"
    u8"\n（A, B, C, D）に並べてください。ファイルを tallyweave-check.exe にドロップしても"
    u8"\n使えます。UTF-8 や「Unicode テキスト」の表は「CSV (コンマ区切り)」で保存し直した"
    u8"\nものとして、列の並びの違う表は並べ替えたものとして確かめます。"
    u8"\n"
    u8"\n  --fix              判断なしで直せる所を直した写し（名前.fixed.csv）を表の隣に"
    u8"\n                     書きます。同じ名前のファイルがあれば何も書きません"
    u8"\n  --english          英語で表示します"
    u8"\n  --encoding=utf8    UTF-8 で出力します（cp932 なら Shift_JIS）"
    u8"\n  --places           指摘の場所だけを、タブ区切りで 1 行ずつ出力します（スクリプト用）"
    u8"\n  --json             指摘をデータ（JSON）として出力します（画面を作るプログラム用）"
    u8"\n  --help, --version  この説明、版を表示します"
    u8"\n"
    u8"\n終了コード: 0 問題なし、1 指摘あり、2 表が読めない・写しを書けない・引数の誤り",
    u8"Reads the score tables you would give to tallyweave, exactly as tallyweave reads"
    u8"\nthem, and shows every place where the report will not show what the tables"
    u8"\nseem to say, and how to change the table. Give the tables in the order you would"
    u8"\nanswer them (A, B, C, D); on Windows you may also drop the files on"
    u8"\ntallyweave-check.exe. A table in UTF-8 or saved as Unicode text is checked as it"
    u8"\nwill be once saved as \u300CCSV (コンマ区切り)\u300D, one whose columns are in"
    u8"\nanother order as it will be once they are put in order."
    u8"\n"
    u8"\n  --fix              write a corrected copy (name.fixed.csv) beside each table"
    u8"\n                     with findings that need no judgement to fix; nothing is"
    u8"\n                     written when a file of such a name exists"
    u8"\n  --english          messages in English (Japanese by default)"
    u8"\n  --encoding=utf8    write UTF-8 (cp932: Shift_JIS) whatever the console uses"
    u8"\n  --places           only the places of the findings, one a line, tab-separated"
    u8"\n                     (for scripts)"
    u8"\n  --json             the findings as data (JSON), for programs that show them"
    u8"\n  --help, --version  this text, the version"
    u8"\n"
    u8"\nExit status: 0 nothing to fix, 1 findings, 2 a table cannot be read, a copy"
    u8"\ncannot be written, or the arguments are wrong.");
// Both languages share this text, but a Phrase still takes the pair, Japanese first and English
// second. Swapping the two arguments would compile just as well.
inline constexpr Phrase kVersion(u8"tallyweave-check " TW_VERSION,
                                 u8"tallyweave-check " TW_VERSION);
inline constexpr Phrase kUnknownOption(u8"知らないオプションです: {0}", u8"Unknown option: {0}");
inline constexpr Phrase kNoTables(u8"表のファイル名を 1 つから 4 つ指定してください。",
                                  u8"Name one to four table files.");
inline constexpr Phrase kTooManyTables(u8"表は 4 つ（A から D）までです。",
                                       u8"At most four tables (A to D).");
// {1} stands in parentheses, which is why the reasons below begin in lower case and end without a
// full stop.
inline constexpr Phrase kCannotOpen(u8"{0}: 読めません（{1}）", u8"{0}: cannot be read ({1})");
inline constexpr Phrase kCannotRead(u8"{0}: {1} 行目の後で読み取りに失敗しました（{2}）",
                                    u8"{0}: reading failed after line {1} ({2})");
inline constexpr Phrase kNoSuchFile(u8"ファイルがありません", u8"no such file");
inline constexpr Phrase kPermissionDenied(u8"読む権限がありません", u8"permission denied");
inline constexpr Phrase kIsDirectory(u8"フォルダーです", u8"it is a folder");
// Unlike the plain reasons above, this one carries its own advice after a colon, because
// kCannotOpen has no slot for any. It still ends without a full stop, as the closing parenthesis
// follows it.
inline constexpr Phrase kNotRegular(
    u8"ふつうのファイルではありません（パイプ、デバイスなど）。表をファイルに保存して、その名前を"
    u8"指定してください",
    u8"it is no regular file but a pipe, a device or the like: save the table as a file and give "
    u8"its name");
// The program's name is part of the text here, so that the message can be told apart when it turns
// up among the output of other commands.
inline constexpr Phrase kWriteError(u8"tallyweave-check: 出力を書けません（{0}）",
                                    u8"tallyweave-check: write error: {0}");
// When files are dropped on the program, Windows gives it a console window that closes as the
// program ends, and the findings would vanish with it. Waiting for Return keeps them readable.
inline constexpr Phrase kPressReturn(u8"リターンを押すと閉じます。",
                                     u8"Press Return to close this window.");

// ---------------------------------------------------------------------------
// Tables, places and counts.

inline constexpr Phrase kTableHeading(u8"表 {0}: {1}", u8"Table {0}: {1}");
inline constexpr Phrase kTableCounts(
    u8"  {0} 行: {1} 件を読み込み、{2} 行を読み飛ばします。",
    u8"  lines: {0}; records stored: {1}; lines passed over: {2}.");
// {0}: how many more; {1}: the kind's name.
inline constexpr Phrase kMoreLikeThis(u8"  ほかに同じ指摘（{1}）が {0} 件: ",
                                      u8"  {0} more like this ({1}): ");
inline constexpr Phrase kLineNumber(u8"{0} 行目", u8"line {0}");
inline constexpr Phrase kEndOfList(u8"。", u8".");
// Passes its argument through unchanged in both languages, for a place that calls for a Phrase
// when the text to show has no words of its own to translate.
inline constexpr Phrase kBare(u8"{0}", u8"{0}");
// The finding follows on the same line after the colon. That is why the English findings on rows
// and tables begin in lower case ("this line is passed over", "the name is longer"); a new one
// should do the same.
inline constexpr Phrase kPlace(u8"  {0} の {1} 行目: ", u8"  {0}, line {1}: ");
// The counterpart of kPlace for a finding about a whole table, such as its encoding or its
// separator, where a line number would mislead.
inline constexpr Phrase kFilePlace(u8"  {0}: ", u8"  {0}: ");
inline constexpr Phrase kIndent(u8"  ", u8"  ");
inline constexpr Phrase kListIndent(u8"    ", u8"    ");
inline constexpr Phrase kPlaceInList(u8"{0} の {1} 行目", u8"{0} line {1}");
inline constexpr Phrase kListSeparator(u8"、", u8", ");
// Closes a shortened list. {0} is the number of places left out, not the total: with 10 places of
// which 8 are shown, it is 2.
inline constexpr Phrase kListMore(u8" ほか {0} 行", u8" and {0} more");
inline constexpr Phrase kOverAll(u8"表全体:", u8"Over all tables:");
// The folder matters because the report does not land beside table A but where tallyweave is
// started. This wording serves when that folder cannot be named; kReportIsIn names it as {1}.
inline constexpr Phrase kReportIs(u8"統合表: {0}（tallyweave を起動するフォルダーに書かれます）",
                                  u8"Report: {0} (written in the folder tallyweave starts in)");
inline constexpr Phrase kReportIsIn(u8"統合表: {0}（フォルダー {1} に書かれます）",
                                    u8"Report: {0} (written in the folder {1})");
// For a report name the user may not expect: a table A called kokugo.2.csv gives a report named
// after "kokugo" alone. {1} follows {0} with no blank between them, so kHiddenFile brings its own
// joint, a particle in Japanese and a comma in English.
inline constexpr Phrase kOddReportName(
    u8"  統合表の名前は表 A の名前の最初のドットまでで決まるため、{0} という名前{1}になります。",
    u8"  The report's name is made of table A's name up to its first dot: it is written as "
    u8"{0}{1}.");
inline constexpr Phrase kHiddenFile(u8"の隠しファイル", u8", a hidden file");
inline constexpr Phrase kReportReplaces(
    u8"  同じ名前のファイルがあります。統合すると置き換えられます。",
    u8"  A file of that name exists; the run replaces it.");
// {1} appears twice because the report has one row for each examinee, however many tables they are
// in: 120 records of 40 pupils make 40 rows.
inline constexpr Phrase kTotals(u8"合計: {0} 件、{1} 人（統合表は {1} 行）",
                                u8"In all: records {0}, examinees {1} (rows of the report: {1}).");
// Leaves out the rows of the report, since a run that stops does not complete it.
inline constexpr Phrase kTotalsStopped(u8"合計: {0} 件、{1} 人",
                                       u8"In all: records {0}, examinees {1}.");
// The first of five phrases that differ by how far the run gets. This one has a line to point at,
// as with a format error or record 5001. kRunStopsReading has the table but no line.
inline constexpr Phrase kRunStopsAt(
    u8"tallyweave は {0} の {1} 行目で止まり、統合表は完成しません。",
    u8"tallyweave will stop at {0}, line {1}, before the report is complete.");
inline constexpr Phrase kRunStopsReading(
    u8"tallyweave は {0} を読む途中で止まり、統合表は完成しません。",
    u8"tallyweave will stop while it reads {0}, before the report is complete.");
// Belongs to trouble that shows up after the tables have been read, such as the fifth record of
// one pupil in kMoreThanFour.
inline constexpr Phrase kRunStopsMerging(
    u8"tallyweave は統合の途中で止まり、統合表は完成しません。",
    u8"tallyweave will stop while merging, before the report is complete.");
// The one phrase of the five that says there will be no report at all; the others speak of a
// report that is not complete. kNoDot and kReportIsTableA describe such cases, where the report
// can be neither named nor created.
inline constexpr Phrase kRunStopsBefore(
    u8"tallyweave は表を読む前に止まり、統合表はできません。",
    u8"tallyweave will stop before it reads the tables: there will be no report.");
// {0} is the table's letter. A name cut at 128 bytes (kTableNameTooLong) and a table that is the
// report file itself (kReportIsTable) both end this way.
inline constexpr Phrase kRunStopsOpening(
    u8"tallyweave は表 {0} を開けずに止まり、統合表は完成しません。",
    u8"tallyweave will stop when it cannot open table {0}, before the report is complete.");
inline constexpr Phrase kClean(u8"指摘はありません。統合表は表の見た目どおりになります。",
                               u8"No findings: the report will show what the tables say.");
// Findings and places are counted apart because one finding can cover several lines, as kDuplicate
// does with the list that follows it. The total of places can therefore exceed {0}.
inline constexpr Phrase kFindingCount(
    u8"指摘 {0} 件（{1} か所）: 統合表は表の見た目どおりにはなりません。",
    u8"Findings: {0} (places: {1}). The report will not show what the tables seem to say.");
// Part of the total in kFindingCount, not an addition to it. The findings meant are those a copy
// can mend without choosing between meanings, whose own texts say that --fix does this.
inline constexpr Phrase kFixableCount(
    u8"判断なしで直せる指摘: {0} 件（tallyweave-check --fix で直した写しを書けます）",
    u8"Findings that need no judgement to fix: {0} (tallyweave-check --fix writes corrected "
    u8"copies).");

// ---------------------------------------------------------------------------
// Corrected copies.

inline constexpr Phrase kFixNothing(u8"--fix で直せる指摘はありません。写しは書きません。",
                                    u8"Nothing that --fix can correct: no copy written.");
// One name that is taken holds back the copies of all tables, so the names have to be looked at
// before the first copy is written. Otherwise the statement that none was written would be false.
inline constexpr Phrase kFixExists(
    u8"{0} はすでにあります。上書きしないため、直した写しは 1 つも書きませんでした。そのファイルを"
    u8"移すか消してから、もう一度実行してください。",
    u8"{0} exists already. Nothing is overwritten, so no corrected copy was written: move or "
    u8"delete that file and run again.");
// The limit is on the answer as typed, folder included. Since name.csv becomes name.fixed.csv, a
// copy's name is 6 bytes longer than its table's: 122 bytes still fit with 128, while 123 give
// 129. As with kFixExists, nothing may have been written when this is said.
inline constexpr Phrase kFixNameTooLong(
    u8"{0}: 直した写しの名前が、tallyweave が読む答えの 128 バイトを超えるため、直した写しは 1 つも"
    u8"書きませんでした。表を名前の短いフォルダーに移すか、ファイル名を短くしてください。",
    u8"{0}: the name of its corrected copy would be longer than the 128 bytes tallyweave reads "
    u8"of an answer, so no corrected copy was written. Move the table to a folder with a shorter "
    u8"name, or give it a shorter name.");
// Looks beyond the writing of the copies to the run that will use them: their names become the
// answers, and the report's name and place follow from the answers. {0} is the report, {1} the
// letter and {2} the file of the table that would be lost.
inline constexpr Phrase kFixWouldReplace(
    u8"直した写しを答えると、tallyweave は統合表 {0} を表 {1} の {2} に上書きしてしまうため、"
    u8"直した写しは 1 つも書きませんでした。先にその表の名前を変えてください。",
    u8"With the corrected copies as answers, tallyweave would write its report {0} over table "
    u8"{1}, {2}, so no corrected copy was written. Rename that table first.");
inline constexpr Phrase kFixCannotWrite(u8"{0} を書けません（{1}）。",
                                        u8"{0} cannot be written ({1}).");
// "Listed above" makes the order of output part of the meaning: the list of kNoCp932Form, with its
// kCharacterAtLine items, has to come first. In contrast to kFixExists, this holds back the copy
// of one table and says nothing of the others.
inline constexpr Phrase kFixUnencodable(
    u8"{0}: Shift_JIS にない文字（上に挙げたもの）があるため、直した写しは書きません。",
    u8"{0}: it holds characters that Shift_JIS lacks (listed above), so no corrected copy is "
    u8"written.");
inline constexpr Phrase kCharacterAtLine(u8"「{0}」（{1} 行目）", u8"\u201c{0}\u201d (line {1})");
// {0} is the new file and {1} the table it was made from; swapped, the message would send the user
// to the uncorrected table.
inline constexpr Phrase kFixWritten(u8"直した写しを書きました: {0}（{1} の写し）",
                                    u8"Corrected copy written: {0} (a copy of {1})");
// The heading for lines of kFixAnswer. The letters matter because tallyweave asks for its tables
// in the order A, B, C, D, and table A's name also decides the report's.
inline constexpr Phrase kFixAnswers(u8"tallyweave には次の名前を答えてください:",
                                    u8"Answer tallyweave with these names:");
inline constexpr Phrase kFixAnswer(u8"  表 {0}: {1}", u8"  table {0}: {1}");
inline constexpr Phrase kFixLeft(
    u8"直した写しでも残る指摘は、表を直してから、もう一度確かめてください。",
    u8"Findings that need a judgement remain: change the tables and check them again.");
// Both languages ask for the letters y and n, so the code that reads the reply need not know the
// language. The blank at the end keeps the typed answer apart from the colon.
inline constexpr Phrase kFixQuestion(u8"直した写しを書きますか？ (y/n): ",
                                     u8"Write the corrected copies? (y/n): ");

// ---------------------------------------------------------------------------
// A whole table.

// {0}: how the file shows it (kWithBom, kFromLine); {1}: kFixDoesThis when
// a corrected copy mends it; {2}: the first line that reads otherwise.
inline constexpr Phrase kUtf8Table(
    u8"この表は UTF-8 で保存されています（{0}）。統合表は Shift_JIS なので、氏名と個別記号が"
    u8"文字化けし、ほかの表の同じ人とも一致しません。表計算ソフトで、ファイルの種類を"
    u8"「CSV UTF-8 (コンマ区切り)」ではなく「CSV (コンマ区切り)」にして保存し直してください{1}。",
    u8"this table is saved as UTF-8 ({0}): the report is Shift_JIS, so its names and codes come "
    u8"out garbled and match nobody in the other tables. Save it again in the spreadsheet as "
    u8"\u300CCSV (コンマ区切り)\u300D (CSV, comma delimited), not \u300CCSV UTF-8 "
    u8"(コンマ区切り)\u300D{1}.");
inline constexpr Phrase kWithBom(u8"先頭に BOM があります", u8"it begins with a byte order mark");
inline constexpr Phrase kFromLine(u8"{2} 行目から", u8"from line {2} on");
// {0}: kFixDoesThis or nothing.
inline constexpr Phrase kUtf16Table(
    u8"この表は「Unicode テキスト」（UTF-16）で保存されています。tallyweave は 1 文字を 2 バイトの"
    u8"別々の文字として読むため、この表の生徒は正しく統合表に載りません。表計算ソフトで、"
    u8"ファイルの種類を「CSV (コンマ区切り)」にして保存し直してください{0}。",
    u8"this table is saved as Unicode text (UTF-16): tallyweave reads each character as two "
    u8"bytes of other characters, so none of its pupils comes out right in the report. Save it "
    u8"again in the spreadsheet as \u300CCSV (コンマ区切り)\u300D (CSV, comma delimited){0}.");
// An optional piece set just before a full stop. It brings its own blank and parentheses, so the
// sentence around it reads properly with or without it.
inline constexpr Phrase kFixDoesThis(u8"（--fix で直せます）", u8" (--fix does this)");
// {0}: the line tallyweave stops at.
inline constexpr Phrase kTabSeparated(
    u8"この表はカンマではなくタブで区切られています。tallyweave は {0} 行目で形式エラーを表示"
    u8"して止まります。ファイルの種類を「CSV (コンマ区切り)」にして保存し直してください"
    u8"（--fix で直せます）。",
    u8"this table is separated by tabs, not commas: tallyweave stops at line {0} with a format "
    u8"error. Save it again as \u300CCSV (コンマ区切り)\u300D (CSV, comma delimited) (--fix "
    u8"does this).");
// For a tab-separated table that does not stop the run. A line that begins with a number is taken
// for a record, has no commas and ends in the format error of kTabSeparated; lines that do not
// begin with a number are passed over, and the run goes on without these pupils.
inline constexpr Phrase kTabSeparatedPassed(
    u8"この表はカンマではなくタブで区切られているため、tallyweave は行を区切れず、この表の生徒は"
    u8"統合表に載りません。ファイルの種類を「CSV (コンマ区切り)」にして保存し直してください"
    u8"（--fix で直せます）。",
    u8"this table is separated by tabs, not commas, so tallyweave cannot tell its cells apart "
    u8"and none of its pupils is in the report. Save it again as \u300CCSV (コンマ区切り)\u300D "
    u8"(CSV, comma delimited) (--fix does this).");
// {0}: the workbook's kind (kXlsx and the like).
inline constexpr Phrase kWorkbook(
    u8"これは{0}で、CSV ファイルではありません。tallyweave はその中身をばらばらの行として読む"
    u8"ため、この表の生徒は統合表に載りません。表計算ソフトで開き、「名前を付けて保存」で"
    u8"ファイルの種類を「CSV (コンマ区切り)」にして保存し、その CSV ファイルを指定してください。",
    u8"this is {0}, not a CSV file: tallyweave reads its bytes as lines of text, so none of its "
    u8"pupils is in the report. Open it in the spreadsheet, choose \u300C名前を付けて保存\u300D "
    u8"(Save As) with the type \u300CCSV (コンマ区切り)\u300D (CSV, comma delimited), and give "
    u8"that CSV file instead.");
// These four fill {0} of kWorkbook. The English brings its article, and the Japanese begins with a
// blank to part the Latin letters from the word before them.
inline constexpr Phrase kXlsx(u8" Excel のブック（.xlsx）", u8"an Excel workbook (.xlsx)");
inline constexpr Phrase kOds(u8" OpenDocument の表計算ファイル（.ods）",
                             u8"an OpenDocument spreadsheet (.ods)");
inline constexpr Phrase kXls(u8" Excel 97-2003 のブック（.xls）",
                             u8"an Excel 97-2003 workbook (.xls)");
// For a zip archive not recognised as a workbook: .xlsx and .ods files are zip archives
// themselves, so the more exact kinds have to be ruled out first.
inline constexpr Phrase kZip(u8" zip ファイル", u8"a zip file");

// The columns. {0}: the advice; {1} to {4}: the titles of the columns meant
// for the exam number, the name, the code and the score; {5}: kFixDoesThis
// or nothing; {6}: the cells of a row. The columns follow, one role a line.
inline constexpr Phrase kColumnsOther(
    u8"列の並びが tallyweave の読み方と違います。tallyweave はいつも 1 列目を受験番号、2 列目を"
    u8"氏名、3 列目を個別記号、4 列目を得点として読むため、統合表の値が入れ替わります。{0}",
    u8"the columns are not where tallyweave takes them: it always reads the first column as the "
    u8"exam number, the second as the name, the third as the code and the fourth as the score, "
    u8"so the report mixes them up. {0}");
// Takes the same argument list as kColumnsOther, with {6} added. Three cells mean two commas, one
// short of what a record needs, so a line that begins with a number stops the run. {0} is again
// one of the advices below, itself filled from {1} to {5}.
inline constexpr Phrase kColumnsFew(
    u8"行のセルが {6} つしかありません。tallyweave は受験番号、氏名、個別記号、得点の 4 列を読む"
    u8"ため、統合表の値が入れ替わるか、tallyweave が止まります。{0}",
    u8"the rows have only {6} cells: tallyweave reads four, the exam number, the name, the code "
    u8"and the score, so the report mixes them up or tallyweave stops. {0}");
inline constexpr Phrase kPutInOrder(
    u8"列を「{1}」「{2}」「{3}」「{4}」の順に並べてください{5}。",
    u8"Put the columns in the order \u201c{1}\u201d, \u201c{2}\u201d, \u201c{3}\u201d, "
    u8"\u201c{4}\u201d{5}.");
// Without a header: {1} to {4} are the numbers of the columns.
inline constexpr Phrase kPutInOrderByNumber(
    u8"列を {1} 列目、{2} 列目、{3} 列目、{4} 列目の順に並べてください{5}。",
    u8"Put the columns in the order column {1}, column {2}, column {3}, column {4}{5}.");
// {3} is left out on purpose: the arguments keep their numbers when the table has no code column,
// so {4} is still the score. The empty column is needed because the score is read from the fourth
// cell; without it the score would be taken for the code.
inline constexpr Phrase kPutInOrderByNumberNoCode(
    u8"列を {1} 列目、{2} 列目、個別記号の空の列、{4} 列目の順に並べてください{5}。",
    u8"Put the columns in the order column {1}, column {2}, an empty column for the code, column "
    u8"{4}{5}.");
// The same advice as kPutInOrderByNumberNoCode, for a table whose header gives titles to quote.
inline constexpr Phrase kPutInOrderNoCode(
    u8"列を「{1}」「{2}」、個別記号の空の列、「{4}」の順に並べてください{5}。",
    u8"Put the columns in the order \u201c{1}\u201d, \u201c{2}\u201d, an empty column for the "
    u8"code, \u201c{4}\u201d{5}.");
// There is no slot for kFixDoesThis here, as a copy could not make up the numbers. The column is
// needed although pupils are not matched by it, because a line without an exam number is passed
// over.
inline constexpr Phrase kNoExamColumn(
    u8"受験番号の列がありません。1 列目に受験番号（数字）の列を加えてください（受験番号は統合表に"
    u8"載りますが、人の照合には使われません）。",
    u8"The table has no column of exam numbers: add one as the first column (the report shows "
    u8"the exam number, but does not match pupils by it).");
// Worse than a missing code, which an empty column can stand in for: name and code together are
// the key by which records of one pupil are joined.
inline constexpr Phrase kNoNameColumn(
    u8"氏名の列がありません。tallyweave は氏名と個別記号で人を照合するため、この表は統合でき"
    u8"ません。2 列目に氏名の列を加えてください。",
    u8"The table has no column of names: tallyweave matches pupils by name and code, so it "
    u8"cannot merge this table. Add the names as the second column.");
inline constexpr Phrase kNoScoreColumn(
    u8"得点の列がありません。tallyweave が統合する成績表ではないようです。4 列目に得点の列の"
    u8"ある表を指定してください。",
    u8"The table has no column of scores: it is no score list that tallyweave merges. Give a "
    u8"table with the scores in its fourth column.");
// {0}: the titles of the columns of scores.
inline constexpr Phrase kSubjects(
    u8"この表には教科やテストごとに得点の列があります（{0}）。tallyweave は 1 つの表から 1 つの"
    u8"得点しか読みません。教科やテストごとに、受験番号、氏名、個別記号、得点の 4 列の表を作って"
    u8"ください。",
    u8"this table has a column of scores for each subject or test ({0}): tallyweave takes one "
    u8"score from a table. Make a table for each subject or test, with the four columns exam "
    u8"number, name, code and score.");
// How each role is read, a line each: {0} the role, then what tallyweave
// takes and what the table means.
inline constexpr Phrase kRoleNames[] = {
    {u8"受験番号", u8"exam number"},
    {u8"氏名", u8"name"},
    {u8"個別記号", u8"code"},
    {u8"得点", u8"score"},
};
// Joins a role's name to two columns: role, kRoleTaken, the column tallyweave reads, kRoleMeant,
// the column the table intends. An example is "name: tallyweave takes column 2 “Class”; the table
// means column 3 “Name”". Columns are counted from 1, and the roles stand in the order in which
// tallyweave reads them.
inline constexpr Phrase kRoleTaken(u8": tallyweave は ", u8": tallyweave takes ");
inline constexpr Phrase kRoleMeant(u8"、表では ", u8"; the table means ");
inline constexpr Phrase kColumnTitled(u8"{0} 列目「{1}」", u8"column {0} \u201c{1}\u201d");
// Used where there is no title to quote: {1} is a sample cell, so that the user can recognise the
// column by what it holds.
inline constexpr Phrase kColumnValue(u8"{0} 列目（「{1}」など）",
                                     u8"column {0} (\u201c{1}\u201d and the like)");
// For a column that tallyweave reads but the rows are too short to have, such as the fourth of
// three. kNoSuchColumn is the other way round: the table has nothing for the role.
inline constexpr Phrase kColumnMissing(u8"{0} 列目（ありません）",
                                       u8"column {0}, which is not there");
inline constexpr Phrase kNoSuchColumn(u8"なし", u8"none");

// The folder counts as well, since it is part of the answer. A name of exactly 128 bytes is still
// read whole; at 129 the last byte is lost and tallyweave looks for a file of another name.
inline constexpr Phrase kTableNameTooLong(
    u8"名前が 128 バイトを超えます。tallyweave は答えの先頭 128 バイトしか読まないため、この表を"
    u8"開けずに止まります。ファイル名かフォルダー名を短くしてください。",
    u8"the name is longer than 128 bytes: tallyweave reads only the first 128 bytes of an "
    u8"answer, so it cannot open this table and stops. Shorten the file or folder name.");
// {0} and {1} are the letter and name of the table given earlier. Reading the file twice gives
// each pupil in it two records, half of the four that kMoreThanFour allows.
inline constexpr Phrase kSameFile(
    u8"表 {0} の {1} と同じファイルです。中の人はみな 2 回数えられます。同じファイルを 2 度"
    u8"指定しないでください。",
    u8"this is the same file as table {0}, {1}: everybody in it is counted twice. Give each "
    u8"table once.");

// ---------------------------------------------------------------------------
// One row.

// A pupil passed over. {0}: the name; {1}: why (a phrase below); {2}: what
// to do (a phrase below); {3}: the exam number as written; {4}: as it
// should be written.
inline constexpr Phrase kPassedOver(
    u8"この行は読み飛ばされ、「{0}」は統合表に載りません（{1}）。{2}",
    u8"this line is passed over, so \u201c{0}\u201d is not in the report ({1}). {2}");
// The five reasons from here on go into {1} of kPassedOver, and the five advices after them into
// {2}, in matching order: kExamEmpty with kWriteExamNumber, kExamZero with kWriteExamNotZero, and
// so on. The reasons are bare clauses inside parentheses; the advices are whole sentences.
inline constexpr Phrase kExamEmpty(u8"受験番号が空です", u8"the exam number is empty");
// A 0 is a number and looks valid in the table, but tallyweave treats the line as it does one
// without an exam number.
inline constexpr Phrase kExamZero(u8"受験番号が 0 です", u8"the exam number is 0");
inline constexpr Phrase kExamTyped(u8"受験番号「{3}」が全角で書かれています",
                                   u8"the exam number \u201c{3}\u201d is in full-width characters");
// Meant for a cell from which no number can be read. One that merely has something after the
// number is still taken for a record and belongs to kExamOther.
inline constexpr Phrase kExamNotNumber(u8"受験番号「{3}」が数値ではありません",
                                       u8"the exam number \u201c{3}\u201d is not a number");
inline constexpr Phrase kExamNotFirst(u8"行の初めに受験番号がありません",
                                      u8"the line does not begin with an exam number");
inline constexpr Phrase kWriteExamNumber(u8"受験番号を書いてください。",
                                         u8"Write the exam number.");
inline constexpr Phrase kWriteExamNotZero(u8"0 以外の受験番号を書いてください。",
                                          u8"Give an exam number other than 0.");
// Of the five advices, the one that offers --fix: the digits are plain to read and just typed in
// the wrong width, so １２ can become 12 without a judgement.
inline constexpr Phrase kWriteHalfWidth(u8"半角で {4} と書いてください（--fix で直せます）。",
                                        u8"Write it in half-width characters: {4} (--fix does "
                                        u8"this).");
inline constexpr Phrase kWriteDigitsOnly(u8"受験番号を数字だけで書いてください。",
                                         u8"Write the exam number in digits only.");
inline constexpr Phrase kWriteExamFirst(u8"受験番号を 1 列目に書いてください。",
                                        u8"Put the exam number in the first column.");

// The first of three outcomes of one cause. Which applies depends on where the break falls:
// 1001,Sato,"A with the rest on the next line has two commas and stops the run (kLineBreakStops),
// while a break after the third comma leaves a record that is stored (kLineBreakStored). {1}
// differs between them: the name here, the record's number in kLineBreakStops.
inline constexpr Phrase kLineBreakPassedOver(
    u8"セルの中に改行があるため、tallyweave はこの行を {0} 行に分けて読み、「{1}」は統合表に"
    u8"載りません。セルの中の改行（Alt+Enter で入れたもの）を消してください。",
    u8"a cell of this row holds a line break, so tallyweave reads it as {0} lines and "
    u8"\u201c{1}\u201d is not in the report. Remove the line break (typed with Alt+Enter) from "
    u8"the cell.");
inline constexpr Phrase kLineBreakStops(
    u8"セルの中に改行があるため、tallyweave はこの行を {0} 行に分けて読み、形式エラー（{1} "
    u8"件目）を表示して止まります。セルの中の改行（Alt+Enter で入れたもの）を消してください。",
    u8"a cell of this row holds a line break, so tallyweave reads it as {0} lines and stops with "
    u8"a format error (record {1}). Remove the line break (typed with Alt+Enter) from the cell.");
inline constexpr Phrase kLineBreakStored(
    u8"セルの中に改行があるため、tallyweave はこの行を {0} 行に分けて読み、統合表には氏名"
    u8"「{1}」、個別記号「{2}」が載ります。セルの中の改行（Alt+Enter で入れたもの）を消して"
    u8"ください。",
    u8"a cell of this row holds a line break, so tallyweave reads it as {0} lines and the "
    u8"report shows the name \u201c{1}\u201d and the code \u201c{2}\u201d. Remove the line break "
    u8"(typed with Alt+Enter) from the cell.");

inline constexpr Phrase kMissingCells(
    u8"カンマが {0} 個しかないため、tallyweave はここで形式エラー（{1} 件目）を表示して止まり"
    u8"ます。空のセルを補って 4 列にしてください（--fix で直せます）。",
    u8"the line holds fewer than three commas ({0}), so tallyweave stops here with a format "
    u8"error (record {1}). Fill it up to four cells with empty ones (--fix does this).");
// {1} counts the commas within the first 80 bytes, not in the line: one with three commas still
// fails when the third is byte 81. Adding cells would not help, so the advice is to shorten. Here
// 80 bytes are enough, since a comma at the 80th is read; kLongLine asks for fewer because of
// numbers.
inline constexpr Phrase kMalformedLong(
    u8"行が {0} バイトあり、tallyweave が読む先頭 80 バイトにはカンマが {1} 個しかないため、ここで"
    u8"形式エラー（{2} 件目）を表示して止まります。行を 80 バイト以内にしてください。",
    u8"the line is {0} bytes long and its first 80 bytes, all that tallyweave reads, hold fewer "
    u8"than three commas ({1}), so tallyweave stops here with a format error (record {2}). Make "
    u8"the line at most 80 bytes long.");
// Differs from kMissingCells in that the cells are not separated as they should be, so empty cells
// at the end would not put the values right, and --fix is not offered.
inline constexpr Phrase kMalformed(
    u8"受験番号 {0} があるのにカンマが {1} 個しかないため、tallyweave はここで形式エラー（{2} "
    u8"件目）を表示して止まります。受験番号、氏名、個別記号、得点をカンマで区切ってください。",
    u8"there is an exam number ({0}) but fewer than three commas ({1}), so tallyweave stops here "
    u8"with a format error (record {2}). Separate exam number, name, code and score by "
    u8"commas.");
// A title such as "2024 results" is enough: 2024 is taken for an exam number, and no commas
// follow. The English needs {2} before {1}, which the numbered slots allow.
inline constexpr Phrase kMalformedNotPupil(
    u8"生徒の行ではありませんが、数 {0} で始まるため tallyweave は記録として読み、カンマが {1} "
    u8"個しかないので形式エラー（{2} 件目）を表示して止まります。この行を消すか、数で"
    u8"始まらないようにしてください。",
    u8"this line is no pupil's, but it begins with the number {0}, so tallyweave takes it for a "
    u8"record and stops with a format error (record {2}): it holds fewer than three commas "
    u8"({1}). Delete the line, or make it begin with something other than a number.");
// The limit is on the records of all tables together: four tables of 1250 pupils just fit. 5000
// and 5001 are written into the text in both languages, and the assertion at the top covers the
// number of tables alone, so a change of the limit has to be made here by hand.
inline constexpr Phrase kOverflow(
    u8"5001 件目の記録です。tallyweave は 5000 件までしか読めず、ここでメモリオーバーを表示"
    u8"して止まります。表を分けて、5000 件以内ずつ統合してください。",
    u8"this is record 5001: tallyweave holds 5000 records and stops here with a memory "
    u8"overflow. Split the tables so that at most 5000 records are merged at once.");
// The counterpart of kMalformedNotPupil for a line with enough commas. "2024 results,,," does not
// stop the run but puts a row for nobody into the report.
inline constexpr Phrase kNotPupil(
    u8"生徒の行ではありませんが、数 {0} で始まるため tallyweave は記録として読み、統合表に"
    u8"氏名「{1}」、個別記号「{2}」の行ができます。この行を消すか、数で始まらないように"
    u8"してください。",
    u8"this line is no pupil's, but it begins with the number {0}, so tallyweave takes it for a "
    u8"record and the report gets a row with the name \u201c{1}\u201d and the code "
    u8"\u201c{2}\u201d. Delete the line, or make it begin with something other than a number.");

// The marks belong to the value for matching as well, so "Sato" with them and Sato without them
// are two pupils. They also use up 2 of the 24 bytes of a name.
inline constexpr Phrase kQuotes(
    u8"表計算ソフトの引用符 \" が値に残り、統合表には氏名「{0}」、個別記号「{1}」が載ります。"
    u8"引用符を外してください（--fix で直せます）。",
    u8"the spreadsheet's quotation marks \" stay part of the values: the report shows the name "
    u8"\u201c{0}\u201d and the code \u201c{1}\u201d. Remove the quotation marks (--fix does "
    u8"this).");
inline constexpr Phrase kBlanksKept(
    u8"氏名か個別記号の前後の空白が値に残り、24 バイトと 10 バイトにも数えられるため、統合表には"
    u8"氏名「{0}」、個別記号「{1}」が載ります。空白を取ってください（--fix で直せます）。",
    u8"the blanks at the ends of the name or the code stay part of the values and count towards "
    u8"the 24 and 10 bytes kept: the report shows the name \u201c{0}\u201d and the code "
    u8"\u201c{1}\u201d. Remove the blanks (--fix does this).");
// In 1001,"Sato, Ken",A,80 the name becomes "Sato, the code Ken" and the score is looked for in A.
// The marks do not protect the comma, so removing them would not mend the row; what to put in
// place of the comma is for the user to decide.
inline constexpr Phrase kShifted(
    u8"引用符の中のカンマも区切りになり、欄がずれます。統合表には氏名「{0}」、個別記号「{1}」、"
    u8"得点 {2} が載ります。セルの中のカンマを消すか、別の文字にしてください。",
    u8"a comma inside quotation marks separates cells too, so the cells shift: the report shows "
    u8"the name \u201c{0}\u201d, the code \u201c{1}\u201d and the score {2}. Remove the comma "
    u8"from the cell, or use another character.");
// Full-width characters take 2 bytes in Shift_JIS: 13 of them make 26 bytes, and the last is lost.
// {0} is the whole name, {1} its length and {2} what is left.
inline constexpr Phrase kNameCut(
    u8"氏名「{0}」は {1} バイトあり、統合表には先頭 24 バイトの「{2}」しか載りません。"
    u8"24 バイト（全角 12 文字）以内にしてください。",
    u8"the name \u201c{0}\u201d is {1} bytes long; the report shows only its first 24 bytes, "
    u8"\u201c{2}\u201d. Shorten it to 24 bytes (12 full-width characters).");
// The same cut at 10 bytes. A date of birth written 2010-04-01 just fits, which matters because
// kNamesakes suggests one for telling pupils apart.
inline constexpr Phrase kCodeCut(
    u8"個別記号「{0}」は {1} バイトあり、統合表には先頭 10 バイトの「{2}」しか載りません。"
    u8"10 バイト（全角 5 文字）以内にしてください。",
    u8"the code \u201c{0}\u201d is {1} bytes long; the report shows only its first 10 bytes, "
    u8"\u201c{2}\u201d. Shorten it to 10 bytes (5 full-width characters).");
// The three commas lie within the first 80 bytes, so the record is stored and the loss is in its
// values. A score of 100 in bytes 78 to 80 is not read although it is there in full, hence
// "shorter than 80" and not "at most 80".
inline constexpr Phrase kLongLine(
    u8"行が {0} バイトあります。tallyweave は行の先頭 80 バイトしか読まず、80 バイト目で終わる"
    u8"数も読まないため、統合表には氏名「{1}」、個別記号「{2}」、得点 {3} が載ります。行を"
    u8"80 バイトより短くしてください。",
    u8"the line is {0} bytes long: tallyweave reads only the first 80 bytes of a line, and no "
    u8"number that ends at the 80th, so the report shows the name \u201c{1}\u201d, the code "
    u8"\u201c{2}\u201d and the score {3}. Make the line shorter than 80 bytes.");
// {0}: "the name" or "the code"; {1}: it as the report shows it, "?" for
// the character.
inline constexpr Phrase kNoShiftJisCharacter(
    u8"{0}に Shift_JIS にない文字があり、統合表には「{1}」と載ります（? の所）。Shift_JIS にある"
    u8"文字（その字の通常の形など）に変えてください。",
    u8"{0} holds a character that Shift_JIS lacks: the report shows \u201c{1}\u201d (the ? "
    u8"stands for it). Write it with a character Shift_JIS has (the character's common form, "
    u8"say).");
// This and kTheCode fill {0} of kNoShiftJisCharacter, where they open the sentence; the lower-case
// article is right because a place and a colon come before it.
inline constexpr Phrase kTheName(u8"氏名", u8"the name");
inline constexpr Phrase kTheCode(u8"個別記号", u8"the code");
inline constexpr Phrase kShownAs(
    u8"統合表には氏名「{0}」、個別記号「{1}」が載ります。",
    u8"the report shows the name \u201c{0}\u201d and the code \u201c{1}\u201d.");
// The warning has to come with the advice to save the table again, since that step would lose
// these characters. A list of kCharacterAtLine items follows the colon.
inline constexpr Phrase kNoCp932Form(
    u8"Shift_JIS にない文字があるので、保存し直す前に別の文字に変えてください:",
    u8"It holds characters that Shift_JIS lacks: replace them before saving it again:");

inline constexpr Phrase kExamDecimals(
    u8"受験番号「{0}」に小数があり、統合表には {1} と載ります。整数で書いてください。",
    u8"the exam number \u201c{0}\u201d has decimals: the report shows {1}. Write it as a whole "
    u8"number.");
// {1}: the field's width; {2}: what it shows then.
inline constexpr Phrase kExamRange(
    u8"受験番号「{0}」は統合表の受験番号欄（{1} 桁）に入らず、{2} と載ります。{1} 桁以内に"
    u8"してください。",
    u8"the exam number \u201c{0}\u201d does not fit the report's {1}-column exam number field: "
    u8"it shows {2}. Use at most {1} digits.");
// Typed digits, minus signs or an exponent; {2}: the number as it should be
// written; {3}: kFixDoesThis when a corrected copy mends it, else nothing.
inline constexpr Phrase kExamTypedRead(
    u8"受験番号「{0}」は {1} と読まれます。半角で {2} と書いてください{3}。",
    u8"the exam number \u201c{0}\u201d is read as {1}. Write it in half-width characters: "
    u8"{2}{3}.");
// {1} is what tallyweave reads and {2} what the cell should say; they are separate arguments
// because the two need not agree. For 1.2E+03 the advice is to write 1200.
inline constexpr Phrase kExamExponent(
    u8"受験番号「{0}」は {1} と読まれます。指数を使わずに {2} と書いてください{3}。",
    u8"the exam number \u201c{0}\u201d is read as {1}. Write it without an exponent: {2}{3}.");
// Has no corrected number to offer. From 12A tallyweave reads 12, but whether 12 is the right
// number is for the user to say.
inline constexpr Phrase kExamOther(
    u8"受験番号「{0}」は {1} と読まれます。数字だけで書いてください。",
    u8"the exam number \u201c{0}\u201d is read as {1}. Write it in digits only.");

// The value shown is passed in as {0} rather than written into the phrase, so the text follows the
// report's own way of printing it. An empty cell reads as a 0, which is why absence has to be
// written as a negative value.
inline constexpr Phrase kScoreEmpty(
    u8"得点が空で、統合表には {0} と載ります。欠席なら -1 などの負の値にすると、0 点と区別"
    u8"できます。",
    u8"the score is empty: the report shows {0}. For an absentee write -1 or another negative "
    u8"value, which tells absence from a mark of 0.");
inline constexpr Phrase kScoreAbsent(
    u8"得点「{0}」は欠席を表しますが、統合表には 0 点と同じ {1} と載ります。欠席は -1 などの"
    u8"負の値にすると、0 点と区別できます。",
    u8"the score \u201c{0}\u201d means an absence, but the report shows {1}, as for a mark of 0. "
    u8"Write -1 or another negative value for an absentee, which tells absence from a mark of "
    u8"0.");
// For what remains after kScoreEmpty and kScoreAbsent: text with no number in it that is not known
// to mean an absence either, so the advice can name no value.
inline constexpr Phrase kScoreNoNumber(
    u8"得点の欄「{0}」には数値がなく、統合表には {1} と載ります。得点を数値で書いてください。",
    u8"the score cell \u201c{0}\u201d holds no number: the report shows {1}. Write the score as "
    u8"a number.");
// More a warning than an error: 85.126 is shown as 85.13, which may be just what is wanted, so no
// corrected copy is offered. Two decimals, as in 85.25, are shown as they are.
inline constexpr Phrase kScoreDecimals(
    u8"得点「{0}」は小数点以下が 3 桁以上あり、統合表には小数 2 桁に丸めた {1} と載ります。"
    u8"そのつもりでなければ、小数 2 桁以内で書いてください。",
    u8"the score \u201c{0}\u201d has more than two decimals: the report shows it rounded to {1}. "
    u8"Write it with at most two decimals unless that is what you mean.");
// As kExamTypedRead.
inline constexpr Phrase kScoreTyped(
    u8"得点「{0}」は {1} と読まれます。半角で {2} と書いてください{3}。",
    u8"the score \u201c{0}\u201d is read as {1}. Write it in half-width characters: {2}{3}.");
inline constexpr Phrase kScoreExponent(
    u8"得点「{0}」は {1} と読まれます。指数を使わずに {2} と書いてください{3}。",
    u8"the score \u201c{0}\u201d is read as {1}. Write it without an exponent: {2}{3}.");
// {1} and {2}: the lowest and highest value the field shows; {3}: what it
// shows then.
inline constexpr Phrase kScoreRange(
    u8"得点「{0}」は統合表の得点欄（{1} から {2}）に入らず、{3} と載ります。"
    u8"{1} から {2} の値にしてください。",
    u8"the score \u201c{0}\u201d does not fit the report's score field ({1} to {2}): it "
    u8"shows {3}. Use a value from {1} to {2}.");
// The cell does hold a number with something around it: 80点 is read as 80. With no number at all
// it would be kScoreNoNumber.
inline constexpr Phrase kScoreOther(u8"得点「{0}」は {1} と読まれます。数値だけを書いてください。",
                                    u8"the score \u201c{0}\u201d is read as {1}. Write the "
                                    u8"number alone.");

// ---------------------------------------------------------------------------
// Over all tables.

inline constexpr Phrase kDuplicate(
    u8"表 {0} に同じ人「{1}」「{2}」が {3} 回あります。統合表には最後の行の受験番号と得点だけが"
    u8"載ります。余分な行を消してください:",
    u8"the same pupil \u201c{1}\u201d \u201c{2}\u201d is in table {0} {3} times; the report shows "
    u8"the exam number and score of the last of them only. Delete the extra lines:");
// Separated from kDuplicate by the exam numbers. When they differ, the lines may be two pupils
// with one name, and the advice to delete one would lose a pupil. A change of code is enough to
// part them, as name and code are the key.
inline constexpr Phrase kNamesakes(
    u8"表 {0} に「{1}」「{2}」が受験番号を変えて {3} 回あります。別の人なら、統合表では 1 人に"
    u8"なり、最後の行の受験番号と得点だけが載ります。別の人なら個別記号（クラス、生年月日など）"
    u8"を変えて区別してください:",
    u8"\u201c{1}\u201d \u201c{2}\u201d is in table {0} {3} times with different exam numbers: "
    u8"if they are different pupils, the report makes them one and shows the exam number and "
    u8"score of the last only. Tell different pupils apart by their codes (a class, a date of "
    u8"birth):");
// Counted over all tables. One record in each of four tables is allowed, so a fifth means that
// some table holds the pupil more than once.
inline constexpr Phrase kMoreThanFour(
    u8"「{0}」「{1}」の記録が {2} 件あります。1 人 4 件までのため、tallyweave は統合の途中で"
    u8"止まります。余分な記録を消すか、別の人なら個別記号で区別してください:",
    u8"\u201c{0}\u201d \u201c{1}\u201d has {2} records; at most four are allowed, so tallyweave "
    u8"stops while merging. Delete the extra records, or tell different pupils apart by their "
    u8"codes:");
// Two names of 13 full-width characters that differ in the last alone are both cut to the same 24
// bytes, and with equal codes they merge. {0} and {1} are the values after the cut, so the lines
// listed after the colon are needed to see the difference.
inline constexpr Phrase kMerged(
    u8"切り詰めると同じ「{0}」「{1}」になる、氏名か個別記号の違う行があります。統合表では 1 人に"
    u8"なります。切り詰めても区別できるように短くしてください:",
    u8"lines whose names or codes differ become the same \u201c{0}\u201d \u201c{1}\u201d once "
    u8"cut; the report makes them one pupil. Shorten them so that they stay apart:");
inline constexpr Phrase kSplit(
    u8"「{0}」「{1}」は同じ人ですが、書き方が違うため統合表では別の行になります。{2}:",
    u8"\u201c{0}\u201d \u201c{1}\u201d is one pupil, but written in different ways, so the report "
    u8"gives several rows. {2}:");
// This and kSplitWidth are the advice in {2} of kSplit, which adds the colon itself; they
// therefore end without a full stop. Blanks and quotation marks add nothing to a name, so --fix
// may remove them.
inline constexpr Phrase kSplitFixable(u8"見えない空白と引用符を取ってください（--fix で直せます）",
                                      u8"Remove the invisible blanks and quotation marks (--fix "
                                      u8"does this)");
// Offers no --fix, because either width could be the one to keep and the choice has to be the same
// in all tables concerned.
inline constexpr Phrase kSplitWidth(u8"全角と半角をそろえてください",
                                    u8"Write the letters and digits alike, all half-width or all "
                                    u8"full-width");
// This and the two marks after it point out what sets one spelling apart from another, since a
// trailing blank or a full-width letter is easily missed on the screen. The English ones bring the
// blank that parts them from the text before.
inline constexpr Phrase kSplitBlank(u8"（前後に空白）", u8" (blanks at its ends)");
inline constexpr Phrase kSplitQuotes(u8"（引用符）", u8" (quotation marks)");
inline constexpr Phrase kSplitWidthMark(u8"（全角の英数字）", u8" (full-width letters or digits)");
// Names are compared as bytes, and the same Japanese name has different bytes in UTF-8 and in
// Shift_JIS. The pupils listed look identical in the spreadsheet, which is why the cause is stated
// first.
inline constexpr Phrase kMixedEncodings(
    u8"表の文字コードがそろっていないため、次の人は文字コードの違う表の間で一致しません。"
    u8"UTF-8 の表を「CSV (コンマ区切り)」で保存し直してください（--fix で直せます）:",
    u8"the tables are in different encodings, so these pupils do not match between them. Save "
    u8"the UTF-8 tables again as \u300CCSV (コンマ区切り)\u300D (--fix does this):");

// ---------------------------------------------------------------------------
// The run as a whole.

inline constexpr Phrase kNoDot(
    u8"表 A の名前「{0}」にドット \".\" がないため、tallyweave は統合表の名前を作れずに止まり"
    u8"ます。名前にドットのあるファイル（kokugo.csv など）を表 A にしてください。",
    u8"table A's name \u201c{0}\u201d has no dot \".\", so tallyweave cannot name the report and "
    u8"stops. Give a file whose name has a dot (kokugo.csv, say) as table A.");
// Differs from kReportIsTable in when the run ends: table A being the report's own file keeps the
// report from being created, so nothing is read.
inline constexpr Phrase kReportIsTableA(
    u8"統合表の名前 {0} は表 A 自身のため、tallyweave は統合表を作れずに止まります。表 A の"
    u8"名前を変えてください。",
    u8"the report's name {0} is table A itself, so tallyweave cannot create the report and "
    u8"stops. Rename table A.");
// The report is already in use when table B, C or D is to be opened, so the failure comes at that
// table. {0} is the table's letter, used three times, and {1} the report's name.
inline constexpr Phrase kReportIsTable(
    u8"表 {0} は統合表 {1} と同じファイルのため、tallyweave は表 {0} を開けずに止まります。"
    u8"別のファイルを表 {0} にしてください。",
    u8"table {0} is the report file {1}, so tallyweave cannot open table {0} and stops. Give "
    u8"another file as table {0}.");
inline constexpr Phrase kNothing(u8"", u8"");
inline constexpr Phrase kSpace(u8" ", u8" ");

}  // namespace tw::phrases

#endif  // TALLYWEAVE_CHECK_PHRASES_H_
