/*
 * Formats the report's lines from values the caller has worked out. No state is kept, so the order
 * of the calls is the order of the lines.
 */
#include "run/report_lines.h"

#include "textio/bytes.h"

namespace tw {

void WriteHeaderBlock(ReportFile& report, const ReportName& name, const DateBuffer& date) {
  report.Write(u8"(' TALLYWEAVE [ 151127 ]')");
  report.Write(u8"(' DATE : ',a30)", View(date));
  report.Write(u8"(' OUTPUT (A のファイル)：',a)", name.view());
  report.Write(u8"(1x,62(1h=))");
}

void WriteFileLine(ReportFile& report, std::string_view table_letter,
                   const FileNameBuffer& answer) {
  report.Write(u8"(1x,a,' のファイル： ',a30)", table_letter, View(answer));
}

void WriteCountLine(ReportFile& report, std::int32_t table_index, std::string_view table_letter,
                    std::int32_t count) {
  // Tables B to D have their count under their own file line; table A has none, so a slash sets
  // its count off from the header's rule.
  if (table_index == 1) {
    report.Write(u8"(/1x,a,' 受験者：',i7)", table_letter, count);
  } else {
    report.Write(u8"(1x,a,' 受験者：',i7)", table_letter, count);
  }
}

void WriteTotalLine(ReportFile& report, std::int32_t total) {
  report.Write(u8"(//2x,'受験者総数：',i7)", total);
}

void WriteNotes(ReportFile& report) {
  report.Write(
      u8"(/1x,'□ 受験番号 0 は、その方式に登録されていません。'"
      u8"/1x,'□ 得点 0 は、欠席または 0点のどちらか分かりません。')");
  report.Write(u8"(1x,'□ 入力ファイルの欠席者得点を -1 などの負の値とすると区別できます。'/)");
}

}  // namespace tw
