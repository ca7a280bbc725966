/*
 * Words the run's console dialogue as Fortran-style formats: quoted text is printed as it stands,
 * a and i items take the arguments in order, and a slash starts a new line. A closing $ leaves the
 * line open, so the answer is typed behind the text. Nothing here reads input or keeps state; the
 * caller shows a prompt first and then waits.
 */
#include "run/dialogue.h"

#include "tables/record_store.h"

namespace tw {

static_assert(kTableCount == 4,
              "kTableCount: the banner (ShowBanner) and the report name's line (ShowReportName) "
              "name the four tables A, B, C, D; word them for the new count");

void ShowBanner(Console& console) {
  // 50(1h=) repeats the one-character constant = fifty times, which draws the rule above the
  // title.
  console.Write(u8"(//1x,50(1h=))");
  console.Write(u8"(2x,'A, B, C, D 最大４つの成績を統合します [ 151127 ]'/1x,50(1h=))");
  console.Write(
      u8"(2x,'◆ 入力データは csv形式 で'/7x,'受験番号, 氏名, 個別記号, 得点'"
      u8"/4x,'が必要です。')");
  console.Write(u8"(2x,'◆ 統合には氏名と個別記号をindexに用います。受験番号は用いません。')");
  console.Write(
      u8"(2x,'◆ 個別記号とは、10文字以下のクラス名、生年月日、担任名などで'"
      u8"/4x,'同姓同名を区別するために用います。いなければ全員同じ文字でも'"
      u8"/4x,'大丈夫です。')");
}

void PromptForTableA(Console& console) { console.Write(u8"(/' 試験 A の成績: ',$)"); }

void PromptForTableB(Console& console) { console.Write(u8"(/' 試験 B の成績 : ',$)"); }

void PromptForOptionalTable(Console& console, std::string_view table_letter) {
  console.Write(u8"(/' 試験 ',a,' の成績 '/'   データがなければリターンしてください : ',$)",
                table_letter);
}

void ShowNoDotMessage(Console& console) {
  console.Write(
      u8"(/' Oh No> データファイル名に拡張子を示すドット\".\"が含まれていません！'"
      u8"/' OH NO > ドット\".\"を含む名前に変更してください。'"
      u8"/10x,'リターンしてください',$)");
}

void ShowReportName(Console& console, std::string_view report_name) {
  console.Write(u8"(/5x,'> A-B-C-D マージテーブル： ',a)", report_name);
}

void ShowTableCount(Console& console, std::int32_t table_index, std::string_view table_letter,
                    std::int32_t count, std::int32_t running_total) {
  // The report name has already ended table A's prompt line, so this format opens with a slash; a
  // running total would only equal the count.
  if (table_index == 1) {
    console.Write(u8"(/5x,'> ',a,' 受験者：',i7)", table_letter, count);
    return;
  }
  // Continues the prompt's line, behind the answer.
  console.Write(u8"(5x,'> ',a,' 受験者：',i7/7x,'延べ受験者：',i5)", table_letter, count,
                running_total);
}

void ShowGrandTotal(Console& console, std::int32_t total) {
  console.Write(u8"(//1x,'　　受験者総数：',i7)", total);
}

void ShowClosingPrompt(Console& console) {
  console.Write(u8"(///5x,'よければリターンしてください・・・・・',$)");
}

void PromptToCloseWindow(Console& console) {
  console.Write(u8"(/1x,'リターンを押すと閉じます。',$)");
}

}  // namespace tw
