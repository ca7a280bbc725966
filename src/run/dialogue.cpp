#include "run/dialogue.h"

namespace tw {

void ShowBanner(TextIo& io) {
  io.Write(Unit::kConsoleOut, u8"(//1x,50(1h=))");
  io.Write(Unit::kConsoleOut,
           u8"(2x,'A, B, C, D 最大４つの成績を統合します [ 151127 ]'/1x,50(1h=))");
  io.Write(Unit::kConsoleOut,
           u8"(2x,'◆ 入力データは csv形式 で'/7x,'受験番号, 氏名, 個別記号, 得点'"
           u8"/4x,'が必要です。')");
  io.Write(Unit::kConsoleOut,
           u8"(2x,'◆ 統合には氏名と個別記号をindexに用います。受験番号は用いません。')");
  io.Write(Unit::kConsoleOut,
           u8"(2x,'◆ 個別記号とは、10文字以下のクラス名、生年月日、担任名などで'"
           u8"/4x,'同姓同名を区別するために用います。いなければ全員同じ文字でも'"
           u8"/4x,'大丈夫です。')");
}

void PromptForTableA(TextIo& io) { io.Write(Unit::kConsoleOut, u8"(/' 試験 A の成績: ',$)"); }

void PromptForTableB(TextIo& io) { io.Write(Unit::kConsoleOut, u8"(/' 試験 B の成績 : ',$)"); }

void PromptForOptionalTable(TextIo& io, std::string_view table_letter) {
  io.Write(Unit::kConsoleOut,
           u8"(/' 試験 ',a,' の成績 '/'   データがなければリターンしてください : ',$)",
           table_letter);
}

void ShowNoDotMessage(TextIo& io) {
  io.Write(Unit::kConsoleOut,
           u8"(/' Oh No> データファイル名に拡張子を示すドット\".\"が含まれていません！'"
           u8"/' OH NO > ドット\".\"を含む名前に変更してください。'"
           u8"/10x,'リターンしてください',$)");
}

void ShowReportName(TextIo& io, std::string_view report_name) {
  io.Write(Unit::kConsoleOut, u8"(/5x,'> A-B-C-D マージテーブル： ',a)", report_name);
}

void ShowTableCount(TextIo& io, std::int32_t table_index, std::string_view table_letter,
                    std::int32_t count, std::int32_t running_total) {
  if (table_index == 1) {
    io.Write(Unit::kConsoleOut, u8"(/5x,'> ',a,' 受験者：',i7)", table_letter, count);
    return;
  }
  // Continues the prompt's line, behind the answer.
  io.Write(Unit::kConsoleOut, u8"(5x,'> ',a,' 受験者：',i7/7x,'延べ受験者：',i5)", table_letter,
           count, running_total);
}

void ShowGrandTotal(TextIo& io, std::int32_t total) {
  io.Write(Unit::kConsoleOut, u8"(//1x,'　　受験者総数：',i7)", total);
}

void ShowClosingPrompt(TextIo& io) {
  io.Write(Unit::kConsoleOut, u8"(///5x,'よければリターンしてください・・・・・',$)");
}

}  // namespace tw
