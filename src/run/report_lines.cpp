#include "run/report_lines.h"

#include "textio/bytes.h"

namespace tw {

ReportName::ReportName(const FileNameBuffer& answer, std::size_t dot_position) {
  length_ = View(answer).substr(0, dot_position).copy(bytes_.data(), dot_position);
  length_ += kReportSuffix.copy(bytes_.data() + length_, kReportSuffix.size());
}

void WriteHeaderBlock(TextIo& io, const ReportName& name) {
  io.Write(Unit::kReport, u8"(' TALLYWEAVE [ 151127 ]')");
  // The clock is read between the title and the DATE line.
  DateBuffer date;
  io.DateText(date);
  io.Write(Unit::kReport, u8"(' DATE : ',a30)", View(date));
  io.Write(Unit::kReport, u8"(' OUTPUT (A のファイル)：',a)", name.view());
  io.Write(Unit::kReport, u8"(1x,62(1h=))");
}

void WriteFileLine(TextIo& io, std::string_view table_letter, const FileNameBuffer& answer) {
  io.Write(Unit::kReport, u8"(1x,a,' のファイル： ',a30)", table_letter, View(answer));
}

void WriteCountLine(TextIo& io, std::int32_t table_index, std::string_view table_letter,
                    std::int32_t count) {
  if (table_index == 1) {
    io.Write(Unit::kReport, u8"(/1x,a,' 受験者：',i7)", table_letter, count);
  } else {
    io.Write(Unit::kReport, u8"(1x,a,' 受験者：',i7)", table_letter, count);
  }
}

void WriteTotalLine(TextIo& io, std::int32_t total) {
  io.Write(Unit::kReport, u8"(//2x,'受験者総数：',i7)", total);
}

void WriteNotes(TextIo& io) {
  io.Write(Unit::kReport,
           u8"(/1x,'□ 受験番号 0 は、その方式に登録されていません。'"
           u8"/1x,'□ 得点 0 は、欠席または 0点のどちらか分かりません。')");
  io.Write(Unit::kReport,
           u8"(1x,'□ 入力ファイルの欠席者得点を -1 などの負の値とすると区別できます。'/)");
}

}  // namespace tw
