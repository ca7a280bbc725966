// Whole runs on an in-memory platform: the order of the dialogue, the
// optional tables, and what the report holds at every early end.
#include "run/run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <regex>
#include <string>
#include <string_view>

#include "support/allocation_count.h"
#include "support/expected_blocks.h"
#include "support/fake_person_console.h"
#include "support/fake_platform.h"
#include "support/marked_platform.h"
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

constexpr char kDate[] = "12/14/26 09:30:00";

std::string Header(const std::string& report_name) {
  return testing::ReportHeaderBlock(kDate, report_name);
}

// Table A's count line after the blank line that opens the counts.
std::string CountA(int count) { return "\r\n" + testing::ReportCountLine("A", count); }

// The failure report: a position line naming a source file and a line in it
// (which ones is the program's choice), the unit and its file; then the
// reason.
void ExpectFailureReport(const std::string& error_output, int unit, const std::string& file,
                         const std::string& reason) {
  static const std::regex kPosition(R"(At line [1-9][0-9]* of file \S+)");
  const std::string tail = " (unit = " + std::to_string(unit) + ", file = '" + file +
                           "')\nRuntime error: " + reason + "\n";
  ASSERT_TRUE(error_output.ends_with(tail)) << error_output;
  EXPECT_TRUE(
      std::regex_match(error_output.substr(0, error_output.size() - tail.size()), kPosition))
      << error_output;
}

class RunTest : public ::testing::Test {
 protected:
  RunTest() { platform_.SetDateText(kDate); }

  int Run(const std::string& answers) {
    platform_.SetConsoleInput(answers);
    return RunTallyWeave(platform_);
  }
  std::string Report(const std::string& name = "a.TBL.csv") const {
    return platform_.file(name).bytes;
  }

  FakePlatform platform_;
};

TEST_F(RunTest, ABlankAnswerForCEndsTheTablesAndDIsNeverAsked) {
  platform_.AddFile("a.csv", "1,X,1A,10\r\n");
  platform_.AddFile("b.csv", "2,Y,1A,20\r\n");
  platform_.AddFile(" c.csv", "3,Z,1A,30\r\n");
  // The answer for C begins with a blank: no table is opened, even though a
  // file of that name exists.
  ASSERT_EQ(Run("a.csv\nb.csv\n c.csv\n\n"), kExitNormal);
  const std::string& console = platform_.console_output();
  EXPECT_FALSE(Contains(console, Sjis(" 試験 D の成績 ")));
  EXPECT_TRUE(Contains(console, CrLfLines({"", "", " 　　受験者総数：      2"})));
  EXPECT_TRUE(
      Contains(Report(), CountA(1) + ReportFileLine("B", "b.csv") +
                             CrLfLines({" B 受験者：      1", "", "", "  受験者総数：      2"})));
  EXPECT_EQ(platform_.error_output(), "");
  EXPECT_EQ(platform_.open_handles(), 0);
}

TEST_F(RunTest, TheSameFileGivenTwiceIsReadTwice) {
  platform_.AddFile("a.csv", "1,X,1A,10\r\n2,Y,1A,20\r\n");
  ASSERT_EQ(Run("a.csv\na.csv\n\n\n"), kExitNormal);
  EXPECT_TRUE(Contains(platform_.console_output(),
                       CrLfLines({"     > B 受験者：      2", "       延べ受験者：    4"})));
}

TEST_F(RunTest, ANameWithoutADotShowsTheMessageAndCreatesNoReport) {
  platform_.AddFile("nodot", "1,X,1A,10\r\n");
  EXPECT_EQ(Run("nodot\n\n"), kExitInputError);
  EXPECT_TRUE(platform_.console_output().ends_with(
      Sjis(" 試験 A の成績: ") + "\r\n" +
      CrLfLines({" Oh No> データファイル名に拡張子を示すドット\".\"が含まれていません！",
                 " OH NO > ドット\".\"を含む名前に変更してください。"}) +
      Sjis("          リターンしてください")));
  EXPECT_EQ(platform_.error_output(), "");
  EXPECT_EQ(platform_.open_handles(), 0);
}

TEST_F(RunTest, AMissingNameWithoutADotFailsToOpenBeforeTheDotIsLookedFor) {
  EXPECT_EQ(Run("nodot\n\n"), kExitFailure);
  ExpectFailureReport(platform_.error_output(), 1, "", "File 'nodot' does not exist");
  EXPECT_FALSE(Contains(platform_.console_output(), "Oh No"));
}

// Every way the run can end before the report is created.
TEST_F(RunTest, EndsBeforeTheReportExistsLeaveNoReport) {
  const struct {
    const char* answers;
    int unit;
    const char* reason;
  } cases[] = {
      {"missing.csv\n", 1, "File 'missing.csv' does not exist"},
      {"\n", 1, "File '' does not exist"},
      {"", 5, "End of file"},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    platform.SetConsoleInput(c.answers);
    EXPECT_EQ(RunTallyWeave(platform), kExitFailure) << c.answers;
    ExpectFailureReport(platform.error_output(), c.unit, c.unit == 5 ? "stdin" : "", c.reason);
    EXPECT_FALSE(platform.Exists("missing.TBL.csv"));
    EXPECT_FALSE(platform.Exists(".TBL.csv"));
  }
}

// A run that cannot tell local time would date its report in another zone
// without a word: it is refused before anything is shown or read.
TEST_F(RunTest, ATimeZoneThatCannotBeReadRefusesTheRunBeforeTheBanner) {
  platform_.AddFile("a.csv", "1,x,y,2\r\n");
  platform_.FailLocalTime(testing::PosixError(ENOMEM));
  EXPECT_EQ(Run("a.csv\nb.csv\n\n\n\n"), kExitFailure);
  EXPECT_EQ(platform_.console_output(), "");
  ExpectFailureReport(platform_.error_output(), 2, "", std::strerror(ENOMEM));
  EXPECT_FALSE(platform_.Exists("a.TBL.csv"));
}

TEST_F(RunTest, TableANamedLikeItsOwnReportCannotBeReplaced) {
  platform_.AddFile("x.TBL.csv", "1,X,1A,10\r\n");
  EXPECT_EQ(Run("x.TBL.csv\n"), kExitFailure);
  ExpectFailureReport(platform_.error_output(), 2, "", "File already opened in another unit");
  EXPECT_EQ(Report("x.TBL.csv"), "1,X,1A,10\r\n");
}

TEST_F(RunTest, AReadOnlyReportKeepsItsContent) {
  platform_.AddFile("a.csv", "1,X,1A,10\r\n");
  platform_.AddFile("a.TBL.csv", "an older report\r\n").writable = false;
  EXPECT_EQ(Run("a.csv\n"), kExitFailure);
  ExpectFailureReport(platform_.error_output(), 2, "a.TBL.csv",
                      "Cannot write to file opened for READ");
  EXPECT_EQ(Report(), "an older report\r\n");
}

TEST_F(RunTest, AReportThatCannotBeCreatedEndsTheRun) {
  platform_.AddFile("a.csv", "1,X,1A,10\r\n");
  platform_.RefuseOpen("a.TBL.csv", testing::PosixError(EACCES));
  EXPECT_EQ(Run("a.csv\n"), kExitFailure);
  ExpectFailureReport(platform_.error_output(), 2, "",
                      "Permission denied trying to open file 'a.TBL.csv'");
  EXPECT_FALSE(platform_.Exists("a.TBL.csv"));
}

// A table that cannot be opened ends the run; the report keeps every line
// of the tables read before it and nothing of the one that failed.
TEST_F(RunTest, ALaterTableThatCannotBeOpenedLeavesTheReportAsFarAsWritten) {
  platform_.AddFile("a.csv", "1,X,1A,10\r\n");
  platform_.AddFile("b.csv", "2,Y,1A,20\r\n3,Z,1A,30\r\n");
  const std::string through_a = Header("a.TBL.csv") + CountA(1);
  const std::string through_b =
      through_a + ReportFileLine("B", "b.csv") + CrLfLines({" B 受験者：      2"});
  const struct {
    const char* answers;
    const char* reason;
    std::string report;
  } cases[] = {
      {"a.csv\nmissing.csv\n", "File 'missing.csv' does not exist", through_a},
      {"a.csv\n\n", "File '' does not exist", through_a},
      {"a.csv\na.TBL.csv\n", "File already opened in another unit", through_a},
      {"a.csv\nb.csv\nmissing.csv\n", "File 'missing.csv' does not exist", through_b},
      {"a.csv\nb.csv\nb.csv\na.TBL.csv\n", "File already opened in another unit",
       through_b + ReportFileLine("C", "b.csv") + CrLfLines({" C 受験者：      2"})},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    platform.SetDateText(kDate);
    platform.AddFile("a.csv", "1,X,1A,10\r\n");
    platform.AddFile("b.csv", "2,Y,1A,20\r\n3,Z,1A,30\r\n");
    platform.SetConsoleInput(c.answers);
    EXPECT_EQ(RunTallyWeave(platform), kExitFailure) << c.answers;
    ExpectFailureReport(platform.error_output(), 1, "", c.reason);
    EXPECT_EQ(platform.file("a.TBL.csv").bytes, c.report) << c.answers;
    EXPECT_EQ(platform.open_handles(), 0);
  }
}

TEST_F(RunTest, ConsoleInputEndingAtTheClosingPromptStillLeavesACompleteReport) {
  platform_.AddFile("a.csv", "1,X,1A,10\r\n");
  platform_.AddFile("b.csv", "");
  EXPECT_EQ(Run("a.csv\nb.csv\n\n"), kExitFailure);
  ExpectFailureReport(platform_.error_output(), 5, "stdin", "End of file");
  EXPECT_TRUE(Report().ends_with(
      CrLfLines({"   1,X,1A,      1, 10.00,      0,  0.00,      0,  0.00,      0,  0.00,1"})));
}

TEST_F(RunTest, AnOldReportIsReplacedWhole) {
  FakePlatform fresh;
  fresh.SetDateText(kDate);
  for (FakePlatform* platform : {&platform_, &fresh}) {
    platform->AddFile("a.csv", "1,X,1A,10\r\n");
    platform->AddFile("b.csv", "");
    platform->SetConsoleInput("a.csv\nb.csv\n\n\n");
  }
  platform_.AddFile("a.TBL.csv", std::string(20000, 'o'));
  ASSERT_EQ(RunTallyWeave(platform_), kExitNormal);
  ASSERT_EQ(RunTallyWeave(fresh), kExitNormal);
  EXPECT_EQ(Report(), fresh.file("a.TBL.csv").bytes);
}

TEST_F(RunTest, ALongAnswerWithItsFirstDotNearTheEndGivesTheWholeReportName) {
  const std::string stem(124, 'n');
  const std::string answer = stem + ".csv";  // 128 bytes, first dot at 125
  platform_.AddFile(answer, "1,X,1A,10\r\n");
  platform_.AddFile("b.csv", "");
  ASSERT_EQ(Run(answer + "\nb.csv\n\n\n"), kExitNormal);
  const std::string report_name = stem + ".TBL.csv";
  EXPECT_TRUE(Contains(platform_.console_output(),
                       Sjis("     > A-B-C-D マージテーブル： ") + report_name + "\r\n"));
  EXPECT_TRUE(Report(report_name).starts_with(Header(report_name)));
}

TEST_F(RunTest, ANormalRunEndsWithTheClosingPromptAndNoLineEnd) {
  platform_.AddFile("a.csv", "");
  platform_.AddFile("b.csv", "");
  ASSERT_EQ(Run("a.csv\nb.csv\n\n\n"), kExitNormal);
  std::string rule(41, '-');  // one blank, then 40 dashes
  rule[0] = ' ';
  EXPECT_TRUE(platform_.console_output().ends_with(
      CrLfLines({rule, "", "", ""}) + Sjis("     よければリターンしてください・・・・・")));
}

// A console window of the program's own closes when the program ends: a
// run that ends with a failure report there says that Return closes the
// window and waits for it. Every other run, and every run from a console
// or a script, is the same as without a window, byte for byte.
TEST(OwnWindowTest, OnlyAFailureReportInAWindowOfItsOwnWaitsForReturn) {
  const struct {
    const char* answers;
    int status;
  } cases[] = {
      {"a.csv\nmissing.csv\n\n", kExitFailure},  // a name that does not exist
      {"a.csv\nb.csv\n", kExitFailure},          // the console input ends
      {"a.csv\nb.csv\n\n\n", kExitNormal},
      {"nodot\n\n", kExitInputError},  // the program's own message waits already
  };
  for (const auto& c : cases) {
    for (const bool own_window : {false, true}) {
      SCOPED_TRACE(std::string(c.answers) + (own_window ? " in a window of its own" : ""));
      FakePlatform plain;
      FakePlatform windowed;
      for (FakePlatform* platform : {&plain, &windowed}) {
        for (const char* name : {"a.csv", "b.csv", "nodot"}) {
          platform->AddFile(name, "1,X,1A,10\r\n");
        }
        platform->SetDateText(kDate);
        platform->SetConsoleInput(c.answers);
      }
      testing::FakePersonConsole person;
      person.own_window = own_window;
      ASSERT_EQ(RunTallyWeave(plain), c.status);
      ASSERT_EQ(RunTallyWeave(windowed, person), c.status);

      EXPECT_EQ(windowed.error_output(), plain.error_output());
      EXPECT_EQ(windowed.Exists("a.TBL.csv"), plain.Exists("a.TBL.csv"));
      if (plain.Exists("a.TBL.csv")) {
        EXPECT_EQ(windowed.file("a.TBL.csv").bytes, plain.file("a.TBL.csv").bytes);
      }
      EXPECT_EQ(windowed.open_handles(), 0);
      if (own_window && c.status == kExitFailure) {
        EXPECT_EQ(windowed.console_output(),
                  plain.console_output() + "\r\n" + Sjis(" リターンを押すと閉じます。"));
        EXPECT_EQ(windowed.console_reads(), plain.console_reads() + 1);
      } else {
        EXPECT_EQ(windowed.console_output(), plain.console_output());
        EXPECT_EQ(windowed.console_reads(), plain.console_reads());
      }
    }
  }
}

// What the run tells an observer, in the order it happens.
class RecordingObserver : public RunObserver {
 public:
  void TableAsked(std::string_view letter) override { Note("asked " + std::string(letter)); }
  void TableNamed(std::string_view letter, std::string_view name) override {
    Note("named " + std::string(letter) + " '" + std::string(name) + "'");
  }
  void TablesEnded() override { Note("tables ended"); }
  void ReportCreated(std::string_view name, bool created) override {
    Note("report " + std::string(name) + (created ? " created" : " replaces a file"));
  }
  void ReportWritten(std::string_view name) override {
    Note("report " + std::string(name) + " written");
  }
  void RunEnded(int status) override { Note("ended " + std::to_string(status)); }

  std::string events;

 private:
  void Note(const std::string& event) { events += (events.empty() ? "" : ", ") + event; }
};

TEST(RunObserverTest, HearsOfEveryTableTheReportAndTheEndAsTheyHappen) {
  const struct {
    const char* answers;
    bool old_report;
    const char* events;
    bool report_close_fails = false;
  } cases[] = {
      {"a.csv\nb.csv\n\n\n", false,
       "asked A, named A 'a.csv', report a.TBL.csv created, asked B, named B 'b.csv', asked C, "
       "tables ended, report a.TBL.csv written, ended 0"},
      {"a.csv\nb.csv\nc.csv\nd.csv\n\n", true,
       "asked A, named A 'a.csv', report a.TBL.csv replaces a file, asked B, named B 'b.csv', "
       "asked C, named C 'c.csv', asked D, named D 'd.csv', tables ended, "
       "report a.TBL.csv written, ended 0"},
      // A name as the run opens it, without trailing blanks; a refused open
      // ends the run after the name was told, with the report cut short.
      {"a.csv  \nmissing.csv\n", false,
       "asked A, named A 'a.csv', report a.TBL.csv created, asked B, named B 'missing.csv', "
       "ended 2"},
      {"nodot\n\n", false, "asked A, named A 'nodot', ended 1"},
      {"a.csv\nb.csv\n", false,
       "asked A, named A 'a.csv', report a.TBL.csv created, asked B, named B 'b.csv', asked C, "
       "ended 2"},
      // The end of the input at the closing prompt ends the run in failure,
      // but after the report's last line.
      {"a.csv\nb.csv\n\n", false,
       "asked A, named A 'a.csv', report a.TBL.csv created, asked B, named B 'b.csv', asked C, "
       "tables ended, report a.TBL.csv written, ended 2"},
      // A report whose close fails may lack its last bytes.
      {"a.csv\nb.csv\n\n\n", true,
       "asked A, named A 'a.csv', report a.TBL.csv replaces a file, asked B, named B 'b.csv', "
       "asked C, tables ended, ended 2",
       true},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    for (const char* name : {"a.csv", "b.csv", "c.csv", "d.csv", "nodot"}) {
      platform.AddFile(name, "1,X,1A,10\r\n");
    }
    if (c.old_report) {
      FakePlatform::File& report = platform.AddFile("a.TBL.csv", "an older report\r\n");
      if (c.report_close_fails) report.close_error = SysError{ErrorKind::kOther, EIO};
    }
    platform.SetConsoleInput(c.answers);
    RecordingObserver observer;
    const int status = RunTallyWeave(platform, observer);
    EXPECT_EQ(observer.events, c.events) << c.answers;
    EXPECT_TRUE(observer.events.ends_with("ended " + std::to_string(status)));
  }
}

// Everything a run keeps is reserved before it starts, so no run can fail
// for want of memory: not a whole run, and not one that ends in a failure
// report naming a file.
TEST(RunMemoryTest, ARunAsksForNoMemory) {
  struct Case {
    std::string answers;
    int status;
  };
  const Case cases[] = {{"a.csv\nb.csv\n\n\n", kExitNormal},
                        {"a.csv\nmissing.csv\n", kExitFailure}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    FakePlatform platform;
    platform.AddFile("a.csv", "1,X,1A,10\r\n2,Y,1B,20\r\n");
    platform.AddFile("b.csv", "3,X,1A,30\r\n");
    platform.SetConsoleInput(c.answers);
    testing::MarkedPlatform marked(platform);
    const testing::AllocationCount count;
    EXPECT_EQ(RunTallyWeave(marked), c.status);
    EXPECT_EQ(count.requests(), 0u);
  }
}

}  // namespace
}  // namespace tw
