// Which tables the page's check looks at while a run goes on: the answers
// the run has taken as tables, then the listed files not yet given, and
// only those while the run may still ask for a table.
#include "run_so_far.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tw::web {
namespace {

using namespace std::string_view_literals;

// Names as the page passes them: each ended by a zero byte.
const std::string_view kListed = "a.csv\0b.csv\0c.csv\0d.csv\0e.csv\0"sv;

std::vector<std::string_view> Chosen(const RunSoFar& run, std::string_view listed = kListed) {
  std::array<std::string_view, kTablesToCheck> tables;
  const std::size_t count = TablesToCheck(run, listed, tables);
  return {tables.begin(), tables.begin() + static_cast<std::ptrdiff_t>(count)};
}

// The run reads an answer and, when it names a table, opens it.
void Answer(RunSoFar& run, std::string_view name, bool opened = true) {
  run.LineRead(std::string(name) + "\n");
  if (opened) run.TableOpened(name);
}

TEST(RunSoFarTest, BeforeAnyAnswerTheFirstFourListed) {
  RunSoFar run;
  EXPECT_EQ(Chosen(run), (std::vector{"a.csv"sv, "b.csv"sv, "c.csv"sv, "d.csv"sv}));
  run.Start();
  EXPECT_EQ(Chosen(run), (std::vector{"a.csv"sv, "b.csv"sv, "c.csv"sv, "d.csv"sv}));
  EXPECT_EQ(Chosen(run, ""sv), std::vector<std::string_view>{});
}

TEST(RunSoFarTest, AnswersFirstThenTheListedNotGiven) {
  RunSoFar run;
  run.Start();
  Answer(run, "c.csv");
  EXPECT_EQ(Chosen(run), (std::vector{"c.csv"sv, "a.csv"sv, "b.csv"sv, "d.csv"sv}));
  // A name that is not listed (the run will say it is missing) counts too,
  // and a table given twice is checked twice, as the run reads it twice.
  Answer(run, "missing.csv");
  Answer(run, "c.csv");
  EXPECT_EQ(Chosen(run), (std::vector{"c.csv"sv, "missing.csv"sv, "c.csv"sv, "a.csv"sv}));
  Answer(run, "e.csv");
  EXPECT_FALSE(run.MayAskForTables());
  EXPECT_EQ(Chosen(run), (std::vector{"c.csv"sv, "missing.csv"sv, "c.csv"sv, "e.csv"sv}));
}

TEST(RunSoFarTest, AnAnswerThatNamesNoTableEndsTheTables) {
  RunSoFar run;
  run.Start();
  Answer(run, "b.csv");
  Answer(run, "a.csv");
  // A blank for table C: no table opened, the merge takes two.
  Answer(run, "", /*opened=*/false);
  EXPECT_EQ(Chosen(run), (std::vector{"b.csv"sv, "a.csv"sv}));
}

TEST(RunSoFarTest, AnEndedRunKeepsItsTablesUntilTheNextStarts) {
  RunSoFar run;
  run.Start();
  Answer(run, "b.csv");
  run.FileCreated({1, 7});
  EXPECT_TRUE(run.Created({1, 7}));
  EXPECT_FALSE(run.Created({1, 8}));
  run.End();
  EXPECT_EQ(Chosen(run), (std::vector{"b.csv"sv}));
  EXPECT_TRUE(run.Created({1, 7}));
  run.Start();
  EXPECT_FALSE(run.Created({1, 7}));
  EXPECT_EQ(Chosen(run), (std::vector{"a.csv"sv, "b.csv"sv, "c.csv"sv, "d.csv"sv}));
}

TEST(RunSoFarTest, AnAnswerReadInPiecesIsOneAnswer) {
  RunSoFar run;
  run.Start();
  run.LineRead("b.c");
  EXPECT_TRUE(run.MayAskForTables());
  run.LineRead("sv\n");
  EXPECT_FALSE(run.MayAskForTables());  // read, not yet opened
  run.TableOpened("b.csv");
  EXPECT_EQ(Chosen(run), (std::vector{"b.csv"sv, "a.csv"sv, "c.csv"sv, "d.csv"sv}));
}

}  // namespace
}  // namespace tw::web
