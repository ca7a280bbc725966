// The report lines outside the merged table.
#include "run/report_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "support/expected_blocks.h"
#include "support/fake_platform.h"
#include "support/padded.h"
#include "support/sjis.h"
#include "textio/bytes.h"
#include "textio/channels.h"

namespace tw {
namespace {

using ::tw::testing::ReportFileLine;

FileNameBuffer Answer(const std::string& text) {
  return ::tw::testing::Padded<FileNameBuffer>(text);
}

// Each test writes its lines straight to report_ through the functions under test, then compares
// the whole file with the expected bytes.
class ReportLinesTest : public ::testing::Test {
 protected:
  // A default that a test may replace before WriteHeader, which is where the date is read.
  ReportLinesTest() { platform_.SetDateText("12/14/26 09:30:00"); }

  // The header block with the platform's date, as the run writes it.
  void WriteHeader(const ReportName& name) {
    DateBuffer date;
    io_.DateText(date);
    WriteHeaderBlock(report_, name, date);
  }

  // Finishes the channels before reading the file's bytes, so a test writes all its lines first
  // and calls this once, at the end.
  std::string Report() {
    io_.Finish(kExitNormal);
    return platform_.file("r.TBL.csv").bytes;
  }

  // Declaration order matters: io_ is built on platform_, and report_ refers to what io_ returns.
  testing::FakePlatform platform_;
  Channels io_{platform_};
  ReportFile& report_ = io_.CreateReport("r.TBL.csv");
};

TEST_F(ReportLinesTest, HeaderBlockHoldsTitleDateNameAndSeparator) {
  // The 2 is the position of the dot in "r.csv", counted from 1.
  WriteHeader(ReportNameOf(Answer("r.csv"), 2));
  EXPECT_EQ(Report(), testing::ReportHeaderBlock("12/14/26 09:30:00", "r.TBL.csv"));
}

TEST_F(ReportLinesTest, DateLongerThanItsFieldIsCutAt30Bytes) {
  platform_.SetDateText("Monday, the fourteenth of December 2026, 09:30:00");
  WriteHeader(ReportNameOf(Answer("r.csv"), 2));
  // The 30 bytes end at "Dece"; the line end right after it shows that nothing more follows.
  EXPECT_NE(Report().find(" DATE : Monday, the fourteenth of Dece\r\n"), std::string::npos);
}

TEST_F(ReportLinesTest, FileLineShowsThirtyBytesOfTheAnswer) {
  // 40 bytes long, so the line keeps the 26 letters and "0123".
  const std::string long_name = "abcdefghijklmnopqrstuvwxyz0123456789.csv";
  // A Shift_JIS character across byte 30 is cut in half.
  const std::string japanese = std::string(29, 'x') + testing::Sjis("成績.csv");
  WriteFileLine(report_, "B", Answer("b.csv"));
  WriteFileLine(report_, "C", Answer(long_name));
  WriteFileLine(report_, "D", Answer(japanese));
  EXPECT_EQ(Report(), ReportFileLine("B", "b.csv") + ReportFileLine("C", long_name.substr(0, 30)) +
                          ReportFileLine("D", japanese.substr(0, 30)));
}

// A blank line comes before A's count but not before B's. Counts are right-aligned in seven
// columns, as 0 and 4321 show.
TEST_F(ReportLinesTest, CountLinesAndSummaryBlock) {
  WriteCountLine(report_, 1, "A", 0);
  WriteCountLine(report_, 2, "B", 4321);
  WriteTotalLine(report_, 4321);
  WriteNotes(report_);
  EXPECT_EQ(Report(),
            testing::CrLfLines(
                {"", " A 受験者：      0", " B 受験者：   4321", "", "", "  受験者総数：   4321",
                 "", " □ 受験番号 0 は、その方式に登録されていません。",
                 " □ 得点 0 は、欠席または 0点のどちらか分かりません。",
                 " □ 入力ファイルの欠席者得点を -1 などの負の値とすると区別できます。", ""}));
}

}  // namespace
}  // namespace tw
