// The console input ending at each point where the run waits for it: every
// prompt for a table, the wait after each input-error message and the
// closing wait. Each end must give the same failure report for unit 5 and
// leave a report that holds every line written before it.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "run/run.h"
#include "support/fake_platform.h"
#include "support/whole_run.h"
#include "textio/units.h"

namespace tw {
namespace {

using ::tw::testing::FakePlatform;

struct Scenario {
  const char* name;
  std::vector<std::string> answers;  // every line the full run reads
  int full_status;                   // when all of them are given
};

void AddTables(FakePlatform& platform) {
  platform.AddFile("a.csv", "101,Aoki,1A,70\r\n102,Baba,1A,80\r\n");
  platform.AddFile("b.csv", "201,Aoki,1A,60\r\n");
  platform.AddFile("c.csv", "301,Chiba,1B,50\r\n");
  platform.AddFile("d.csv", "401,Baba,1A,40\r\n");
  platform.AddFile("nodot", "1,A,B,1\r\n");
  platform.AddFile("bad.csv", "201,Aoki,1A,60\r\n1,A,B\r\n");
  std::string full;
  for (int i = 1; i <= 5001; ++i) full += std::to_string(i) + ",N" + std::to_string(i) + ",C,1\n";
  platform.AddFile("full.csv", full);
}

struct Outcome {
  int status;
  std::string error;
  std::string report;
};

// The run on the first `lines_given` of `answers`; its report is that of
// table A's answer among all of them.
Outcome RunWith(const std::vector<std::string>& answers, std::size_t lines_given) {
  FakePlatform platform;
  AddTables(platform);
  std::string console;
  for (std::size_t i = 0; i < lines_given; ++i) console += answers[i] + "\n";
  platform.SetConsoleInput(console);
  const testing::WholeRun run = testing::RunWhole(platform, testing::ReportNameFor(answers[0]));
  EXPECT_EQ(run.open_handles, 0);
  return {run.status, run.error, run.report.value_or("")};
}

TEST(ConsoleEndTest, EndAtEveryPromptAndWaitGivesTheFailureReportAndKeepsTheReport) {
  const Scenario scenarios[] = {
      {"four tables, then the closing wait", {"a.csv", "b.csv", "c.csv", "d.csv", ""}, kExitNormal},
      {"two tables, a blank answer for C", {"a.csv", "b.csv", "", ""}, kExitNormal},
      {"the wait after the no-dot message", {"nodot", ""}, kExitInputError},
      {"the wait after a malformed line", {"a.csv", "bad.csv", ""}, kExitInputError},
      {"the wait after the overflow message", {"full.csv", ""}, kExitInputError},
  };
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    const Outcome full = RunWith(scenario.answers, scenario.answers.size());
    ASSERT_EQ(full.status, scenario.full_status);
    ASSERT_EQ(full.error, "");

    std::string previous_report;
    for (std::size_t given = 0; given < scenario.answers.size(); ++given) {
      SCOPED_TRACE("console input ends after " + std::to_string(given) + " lines");
      const Outcome ended = RunWith(scenario.answers, given);
      EXPECT_EQ(ended.status, kExitFailure);
      EXPECT_TRUE(ended.error.starts_with("At line ")) << ended.error;
      EXPECT_NE(ended.error.find("(unit = 5, file = 'stdin')\n"), std::string::npos) << ended.error;
      EXPECT_TRUE(ended.error.ends_with("\nRuntime error: End of file\n")) << ended.error;

      // Every line written before the end, complete, and nothing else.
      EXPECT_TRUE(full.report.starts_with(ended.report));
      EXPECT_TRUE(ended.report.empty() || ended.report.ends_with("\r\n"));
      EXPECT_TRUE(ended.report.starts_with(previous_report));
      previous_report = ended.report;
    }
    // Nothing is written after the last wait: the report is already whole.
    EXPECT_EQ(previous_report, full.report);
  }
}

TEST(ConsoleEndTest, LastLineWithoutALineEndDoesNotEndAWaitForReturn) {
  FakePlatform platform;
  AddTables(platform);
  platform.SetConsoleInput("a.csv\nb.csv\n\nanything");
  EXPECT_EQ(RunTallyWeave(platform), kExitFailure);
  EXPECT_TRUE(platform.error_output().ends_with("\nRuntime error: End of file\n"));
}

}  // namespace
}  // namespace tw
