// Whole runs on an in-memory platform, watching what loading the tables
// shows on the console and leaves in the report.
#include <gtest/gtest.h>

#include <string>

#include "run/run.h"
#include "support/expected_blocks.h"
#include "support/fake_platform.h"
#include "support/sjis.h"
#include "support/text.h"
#include "textio/units.h"

namespace tw {
namespace {

using ::tw::testing::Contains;
using ::tw::testing::CrLfLines;
using ::tw::testing::FakePlatform;
using ::tw::testing::ReportFileLine;
using ::tw::testing::Sjis;

constexpr char kReportName[] = "a.TBL.csv";

// The report's header block for table A's answer "a.csv" on the fake clock.
std::string HeaderBlock(FakePlatform& platform) {
  return testing::ReportHeaderBlock(platform.LocalDateText(), kReportName);
}

class LoadingRunTest : public ::testing::Test {
 protected:
  FakePlatform platform_;
};

TEST_F(LoadingRunTest, ShowsEachTableCountAndTheRunningTotals) {
  platform_.AddFile("a.csv", Sjis("受験番号,氏名,生年月日,得点\r\n") +
                                 "101,Aoki,1A,70\r\n102,Baba,1A,80\r\n\r\n103,Chiba,1B,90\r\n");
  platform_.AddFile("b.csv", "201,Aoki,1A,60\r\n0,Nobody,1A,0\r\n202,Doi,1C,50\r\n");
  platform_.AddFile("c.csv", "301,Endo,1D,40\r\n");
  // Tables A, B, C, a blank answer for D, then the closing Return.
  platform_.SetConsoleInput("a.csv\nb.csv\nc.csv\n\n\n");

  ASSERT_EQ(RunTallyWeave(platform_), kExitNormal);

  const std::string& console = platform_.console_output();
  EXPECT_TRUE(Contains(console, CrLfLines({"", "     > A 受験者：      3"})));
  EXPECT_TRUE(
      Contains(console, Sjis(" 試験 B の成績 : ") +
                            CrLfLines({"     > B 受験者：      2", "       延べ受験者：    5"})));
  EXPECT_TRUE(
      Contains(console, Sjis("   データがなければリターンしてください : ") +
                            CrLfLines({"     > C 受験者：      1", "       延べ受験者：    6"})));
  EXPECT_TRUE(Contains(console, CrLfLines({"", "", " 　　受験者総数：      6"})));

  const std::string expected_report_start =
      HeaderBlock(platform_) + CrLfLines({"", " A 受験者：      3"}) +
      ReportFileLine("B", "b.csv") + CrLfLines({" B 受験者：      2"}) +
      ReportFileLine("C", "c.csv") +
      CrLfLines({" C 受験者：      1", "", "", "  受験者総数：      6"});
  const std::string& report = platform_.file(kReportName).bytes;
  EXPECT_EQ(report.substr(0, expected_report_start.size()), expected_report_start);
}

TEST_F(LoadingRunTest, MalformedLineEndsTheRunAndKeepsTheReportWrittenSoFar) {
  platform_.AddFile("a.csv", "101,Aoki,1A,70\r\n102,Baba,1A,80\r\n");
  platform_.AddFile("b.csv", "201,Chiba,1B,60\r\n1,A,B\r\n202,Doi,1C,50\r\n");
  // Tables A and B, then the Return the error message waits for.
  platform_.SetConsoleInput("a.csv\nb.csv\n\n");

  EXPECT_EQ(RunTallyWeave(platform_), kExitInputError);

  // The message starts on the line after the prompt for table B.
  const std::string& console = platform_.console_output();
  EXPECT_TRUE(Contains(console, Sjis(" 試験 B の成績 : ") + "\r\n" + Sjis(" >>エラー: ") +
                                    "    4  2  1,A,B" + std::string(45, ' ') + "\r\n"));
  const std::string wait_prompt = Sjis("\r\n          リターンしてください");
  ASSERT_GE(console.size(), wait_prompt.size());
  EXPECT_EQ(console.substr(console.size() - wait_prompt.size()), wait_prompt);
  EXPECT_EQ(platform_.error_output(), "");

  // No count line for table B and no summary block.
  EXPECT_EQ(platform_.file(kReportName).bytes, HeaderBlock(platform_) +
                                                   CrLfLines({"", " A 受験者：      2"}) +
                                                   ReportFileLine("B", "b.csv"));
}

}  // namespace
}  // namespace tw
