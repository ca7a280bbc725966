// Which tables the page's check looks at while a run goes on, from what
// the run tells the page: the tables it has been given, then the listed
// files not yet given, and those only while the run may still ask for a
// table. Real runs on the in-memory platform tell the record; the choice
// is taken each time the run asks for a table, when the page checks.
#include "run_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_platform.h"

namespace tw::web {
namespace {

using namespace std::string_view_literals;
using ::tw::testing::FakePlatform;

// Names as the page passes them: each ended by a zero byte.
const std::string_view kListed = "a.csv\0b.csv\0c.csv\0d.csv\0e.csv\0"sv;

std::vector<std::string> Chosen(const RunRecord& run, std::string_view listed = kListed) {
  std::array<std::string_view, kTablesToCheck> tables;
  const std::size_t count = TablesToCheck(run, listed, tables);
  return {tables.begin(), tables.begin() + static_cast<std::ptrdiff_t>(count)};
}

// The page's record of the run, and the tables it would check each time the
// run asks for a table.
class CheckedWhenAsked : public RunRecord {
 public:
  void TableAsked(std::string_view letter) override {
    chosen.push_back(std::string(letter) + ": " + Joined(Chosen(*this)));
  }
  static std::string Joined(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
    return joined;
  }

  std::vector<std::string> chosen;
};

TEST(RunRecordTest, BeforeAnyRunTheFirstListed) {
  const RunRecord run;
  EXPECT_EQ(Chosen(run), (std::vector<std::string>{"a.csv", "b.csv", "c.csv", "d.csv"}));
  EXPECT_EQ(Chosen(run, ""sv), std::vector<std::string>{});
}

TEST(RunRecordTest, TheTablesGivenThenTheListedWhileTheRunMayAskForMore) {
  const struct {
    const char* answers;
    std::vector<std::string> chosen;  // when each table is asked for, then at the end
  } cases[] = {
      // A blank for table C ends the tables: the merge takes two, and so
      // does the check.
      {"c.csv\nb.csv\n\n\n",
       {"A: a.csv b.csv c.csv d.csv", "B: c.csv a.csv b.csv d.csv", "C: c.csv b.csv a.csv d.csv",
        "end: c.csv b.csv"}},
      // A table given twice is checked twice, as the run reads it twice.
      {"c.csv\nc.csv\ne.csv\nd.csv\n\n",
       {"A: a.csv b.csv c.csv d.csv", "B: c.csv a.csv b.csv d.csv", "C: c.csv c.csv a.csv b.csv",
        "D: c.csv c.csv e.csv a.csv", "end: c.csv c.csv e.csv d.csv"}},
      // A name that is not listed counts too: the check says it cannot be
      // read, as the run does.
      {"a.csv\nmissing.csv\n",
       {"A: a.csv b.csv c.csv d.csv", "B: a.csv b.csv c.csv d.csv", "end: a.csv missing.csv"}},
      // A run that ended asks for nothing more.
      {"", {"A: a.csv b.csv c.csv d.csv", "end: "}},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    for (const char* name : {"a.csv", "b.csv", "c.csv", "d.csv", "e.csv"}) {
      platform.AddFile(name, "1,X,1A,10\r\n");
    }
    platform.SetConsoleInput(c.answers);
    CheckedWhenAsked run;
    RunTallyWeave(platform, run);
    run.chosen.push_back("end: " + CheckedWhenAsked::Joined(Chosen(run)));
    EXPECT_EQ(run.chosen, c.chosen) << c.answers;
  }
}

}  // namespace
}  // namespace tw::web
