// The kinds of findings of the table check, in one table: for each, the id
// that scripts and front ends see, the words a person reads, and its scope.
//
// Adding a kind is one enumerator and one row; the rows must stand in the
// order of the enumerators, which the build checks. The order is also the
// order in which a table's whole-table findings are shown: how the file was
// saved before what its columns mean, both before the findings at lines.
#ifndef TALLYWEAVE_CHECK_KINDS_H_
#define TALLYWEAVE_CHECK_KINDS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check/user_text.h"

namespace tw {

enum class Kind : std::uint8_t {
  // A whole table.
  kWorkbook,
  kEncoding,
  kTabs,
  kColumns,
  kSubjects,
  kTableName,
  kSameFile,
  // One line of a table.
  kPassedOver,
  kLineBreak,
  kStop,
  kNotPupil,
  kQuotes,
  kBlanks,
  kShifted,
  kNameCut,
  kCodeCut,
  kNoShiftJis,
  kLongLine,
  kExamNumber,
  kScore,
  // Lines of several tables together.
  kDuplicate,
  kNamesakes,
  kSplit,
  kMixedEncodings,
  kMerged,
  kMoreThanFour,
  // The run as a whole.
  kReportName,
};

// Where a finding stands: the places it lists and where its text is shown.
enum class Scope : std::uint8_t {
  kTable,    // a whole table: line 0 of it
  kLine,     // one line of a table
  kOverAll,  // lines of one or more tables, listed
  kRun,      // the run as a whole ("-" for scripts)
};

struct KindInfo {
  Kind kind;
  std::string_view id;  // for scripts and front ends; never changes
  Phrase name;          // for a person
  Scope scope;
};

// clang-format off
inline constexpr KindInfo kKinds[] = {
    {Kind::kWorkbook, "workbook", {u8"ブック", u8"workbook"}, Scope::kTable},
    {Kind::kEncoding, "encoding", {u8"文字コード", u8"encoding"}, Scope::kTable},
    {Kind::kTabs, "tabs", {u8"タブ区切り", u8"tab-separated"}, Scope::kTable},
    {Kind::kColumns, "columns", {u8"列の並び", u8"columns"}, Scope::kTable},
    {Kind::kSubjects, "subjects", {u8"教科ごとの列", u8"a column per subject"}, Scope::kTable},
    {Kind::kTableName, "table-name", {u8"表の名前", u8"table name"}, Scope::kTable},
    {Kind::kSameFile, "same-file", {u8"同じファイル", u8"same file"}, Scope::kTable},
    {Kind::kPassedOver, "passed-over", {u8"載らない生徒", u8"pupils not in the report"},
     Scope::kLine},
    {Kind::kLineBreak, "line-break", {u8"セルの中の改行", u8"line breaks in cells"}, Scope::kLine},
    {Kind::kStop, "stop", {u8"止まる行", u8"lines that stop the run"}, Scope::kLine},
    {Kind::kNotPupil, "not-a-pupil", {u8"生徒でない行", u8"lines that are no pupil's"},
     Scope::kLine},
    {Kind::kQuotes, "quotes", {u8"引用符", u8"quotation marks"}, Scope::kLine},
    {Kind::kBlanks, "blanks", {u8"見えない空白", u8"invisible blanks"}, Scope::kLine},
    {Kind::kShifted, "shifted", {u8"ずれる欄", u8"shifted cells"}, Scope::kLine},
    {Kind::kNameCut, "name-cut", {u8"長い氏名", u8"long names"}, Scope::kLine},
    {Kind::kCodeCut, "code-cut", {u8"長い個別記号", u8"long codes"}, Scope::kLine},
    {Kind::kNoShiftJis, "no-shift-jis", {u8"Shift_JIS にない文字", u8"characters Shift_JIS lacks"},
     Scope::kLine},
    {Kind::kLongLine, "long-line", {u8"長い行", u8"long lines"}, Scope::kLine},
    {Kind::kExamNumber, "exam-number", {u8"受験番号", u8"exam numbers"}, Scope::kLine},
    {Kind::kScore, "score", {u8"得点", u8"scores"}, Scope::kLine},
    {Kind::kDuplicate, "duplicate", {u8"同じ表の同じ人", u8"pupils twice in a table"},
     Scope::kOverAll},
    {Kind::kNamesakes, "namesakes", {u8"同姓同名", u8"namesakes"}, Scope::kOverAll},
    {Kind::kSplit, "split", {u8"書き方の違う同じ人", u8"pupils written in two ways"},
     Scope::kOverAll},
    {Kind::kMixedEncodings, "mixed-encodings", {u8"文字コードの違い", u8"mixed encodings"},
     Scope::kOverAll},
    {Kind::kMerged, "merged", {u8"1 人になる別人", u8"different pupils made one"},
     Scope::kOverAll},
    {Kind::kMoreThanFour, "more-than-four", {u8"5 件以上の人", u8"more than four records"},
     Scope::kOverAll},
    {Kind::kReportName, "report-name", {u8"統合表の名前", u8"report name"}, Scope::kRun},
};
// clang-format on

inline constexpr std::size_t kKindCount = std::size(kKinds);

constexpr bool KindsInOrder() {
  for (std::size_t k = 0; k < kKindCount; ++k) {
    if (static_cast<std::size_t>(kKinds[k].kind) != k || kKinds[k].id.empty() ||
        kKinds[k].name.english.empty()) {
      return false;
    }
  }
  return static_cast<std::size_t>(Kind::kReportName) + 1 == kKindCount;
}
static_assert(KindsInOrder(),
              "kKinds: one row per Kind, in the order of the enumerators, each with an id and "
              "words for a person");

constexpr const KindInfo& InfoOf(Kind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

}  // namespace tw

#endif  // TALLYWEAVE_CHECK_KINDS_H_
