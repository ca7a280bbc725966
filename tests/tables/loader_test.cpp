#include "tables/loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_platform.h"
#include "support/sjis.h"
#include "tables/record_store.h"
#include "textio/bytes.h"
#include "textio/channels.h"
#include "textio/units.h"

namespace tw {
namespace {

using ::tw::testing::CrLfLines;
using ::tw::testing::FakePlatform;
using ::tw::testing::Sjis;

constexpr std::int32_t kLowestInt32 = std::numeric_limits<std::int32_t>::min();

// `count` lines "n,N,C,1" that each make a record, n counting from `first`.
std::string RecordLines(int count, int first = 1) {
  std::string lines;
  for (int n = first; n < first + count; ++n) lines += std::to_string(n) + ",N,C,1\r\n";
  return lines;
}

// Drives loadtable through the text I/O layer on an in-memory platform.
class LoadTableTest : public ::testing::Test {
 protected:
  // Loads `bytes` as table `table_index`, which must read to its end.
  void Load(std::int32_t table_index, std::string bytes) {
    TableInput& table = OpenAsTable(table_index, std::move(bytes));
    loadtable(io_.console(), table, table_index, *store_, counters_);
    io_.CloseTable();
  }

  // Loads `bytes` as table `table_index`, which must end the run; returns
  // the exit status the run ends with.
  int LoadUntilRunEnds(std::int32_t table_index, std::string bytes) {
    TableInput& table = OpenAsTable(table_index, std::move(bytes));
    try {
      loadtable(io_.console(), table, table_index, *store_, counters_);
    } catch (const RunEnd& end) {
      return end.status;
    }
    ADD_FAILURE() << "loadtable returned instead of ending the run";
    return -1;
  }

  // Record n of the store.
  std::string_view Name(int n) const { return View(store_->name[n - 1]); }
  std::string_view Code(int n) const { return View(store_->birth[n - 1]); }
  std::int32_t Examno(int n) const { return store_->examno[n - 1]; }
  float Score(int n) const { return store_->score[n - 1]; }
  std::int32_t Tableno(int n) const { return store_->tableno[n - 1]; }

  FakePlatform platform_;
  Channels io_{platform_};
  std::unique_ptr<RecordStore> store_ = std::make_unique<RecordStore>();
  RunCounters counters_;

 private:
  TableInput& OpenAsTable(std::int32_t table_index, std::string bytes) {
    const std::string name = "table" + std::to_string(table_index) + ".csv";
    platform_.AddFile(name, std::move(bytes));
    return io_.OpenTable(name);
  }
};

TEST_F(LoadTableTest, StoresTheSampleShiftJisLinesFieldByField) {
  Load(1, Sjis("20119,山田太郎,1986.12.2, 282.0\r\n22020,佐藤はなこ,1986.8.2, 231\r\n"));

  EXPECT_EQ(counters_.nrec, 2);
  EXPECT_EQ(counters_.ntab[0], 2);
  EXPECT_EQ(counters_.ntotal, 2);
  EXPECT_EQ(Examno(1), 20119);
  EXPECT_EQ(Name(1), Sjis("山田太郎") + std::string(16, ' '));
  EXPECT_EQ(Code(1), "1986.12.2 ");
  EXPECT_EQ(Score(1), 282.0f);
  EXPECT_EQ(Tableno(1), 1);
  EXPECT_EQ(Examno(2), 22020);
  EXPECT_EQ(Name(2), Sjis("佐藤はなこ") + std::string(14, ' '));
  EXPECT_EQ(Code(2), "1986.8.2  ");
  EXPECT_EQ(Score(2), 231.0f);
  EXPECT_EQ(platform_.console_output(), "");
}

TEST_F(LoadTableTest, PassesOverLinesWithoutAnExamNumberSilently) {
  Load(1, "\r\n" +                                   // empty line
              std::string(20, ' ') + "\r\n" +        // blanks only
              Sjis("受験番号,氏名,生年月日,得点") +  // header line
              "\r\n11,K,C,1\r\n"
              "0,Zero,C,5\r\n"
              ",Empty,C,5\r\n"
              "-0,MinusZero,C,5\r\n"
              "1986.12.2,Date,C,5\r\n"
              "0,A,B\r\n"  // too few commas, but no exam number either
              "12,L,C,2\r\n");

  EXPECT_EQ(counters_.nrec, 2);
  EXPECT_EQ(counters_.ntab[0], 2);
  EXPECT_EQ(Examno(1), 11);
  EXPECT_EQ(Examno(2), 12);
  EXPECT_EQ(platform_.console_output(), "");
}

TEST_F(LoadTableTest, CountsPerTableAndStampsTheTableIndex) {
  Load(1, "1,A1,C,1\r\n2,A2,C,1\r\n");
  Load(2, "");
  EXPECT_EQ(counters_.ntab[1], 0);
  EXPECT_EQ(counters_.ntotal, 2);

  Load(3, "3,C1,C,1");  // last line without a line end
  EXPECT_EQ(counters_.nrec, 3);
  EXPECT_EQ(counters_.ntotal, 3);
  EXPECT_EQ((std::vector<std::int32_t>(counters_.ntab.begin(), counters_.ntab.end())),
            (std::vector<std::int32_t>{2, 0, 1, 0}));
  EXPECT_EQ(Tableno(2), 1);
  EXPECT_EQ(Tableno(3), 3);
  EXPECT_EQ(Name(3), "C1" + std::string(22, ' '));
}

TEST_F(LoadTableTest, CutsLongFieldsAndBlankFillsShortOnes) {
  const std::string name30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
  const std::string code12 = "abcdefghijkl";
  // 23 bytes and then a double-byte character: its second byte falls off.
  const std::string name_cut_in_character = std::string(23, 'n') + Sjis("山");
  Load(1, "1," + name30 + "," + code12 + ",5\r\n" +  //
              "2,,,5\r\n" +                          //
              "3, lead,x ,5\r\n" +                   //
              "4," + name_cut_in_character + ",c,5\r\n");

  EXPECT_EQ(Name(1), name30.substr(0, 24));
  EXPECT_EQ(Code(1), code12.substr(0, 10));
  EXPECT_EQ(Name(2), std::string(24, ' '));
  EXPECT_EQ(Code(2), std::string(10, ' '));
  EXPECT_EQ(Name(3), " lead" + std::string(19, ' '));
  EXPECT_EQ(Code(3), "x" + std::string(9, ' '));
  EXPECT_EQ(Name(4), name_cut_in_character.substr(0, 24));
}

TEST_F(LoadTableTest, RoundsTheExamNumberToNearestWithHalvesAwayFromZero) {
  struct Case {
    std::string first_field;
    std::int32_t examno;
  };
  const std::vector<Case> cases = {
      {"20119.5", 20120},
      {"20119.4", 20119},
      {"0.5", 1},
      {"0.4", 0},  // still a record
      {"-0.4", 0},
      {"-0.5", -1},
      {"-0.7", -1},
      {"-2.5", -3},
      {"-3", -3},
      // The digit steps round these to the largest float below 2^31 and to
      // 2^31 itself.
      {"2147483456", 2147483520},
      {"2147483647", kLowestInt32},
      {"3000000000", kLowestInt32},
      {"-3000000000", kLowestInt32},
      {std::string(50, '9'), kLowestInt32},  // the accumulator becomes infinite
  };
  std::string table;
  for (const Case& c : cases) table += c.first_field + ",N,C,1\r\n";
  Load(1, table);

  ASSERT_EQ(counters_.nrec, static_cast<std::int32_t>(cases.size()));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(Examno(static_cast<int>(i) + 1), cases[i].examno) << cases[i].first_field;
  }
}

TEST_F(LoadTableTest, TakesTheScoreFromTheFirstNumberAfterTheThirdComma) {
  struct Case {
    std::string line;
    float score;
  };
  const std::vector<Case> cases = {
      {"1,A,B,,75", 0.0f},
      {"1,A,B, abc 75", 75.0f},
      {"1,A,B,1.2.3", 0.0f},
      {"1,A,B,", 0.0f},
      {"1,A,B,-1", -1.0f},
      {"1,A,B,66.7", 66.7f},
      {"1,A,B,5,6,7,8,9", 5.0f},
      // Third comma at position 80: the score beyond it is cut off.
      {"1,A," + std::string(75, 'b') + ",75", 0.0f},
      // A score whose last digit stands at position 80 is never finished.
      {"1,A,B," + std::string(71, ' ') + "123", 0.0f},
  };
  std::string table;
  for (const Case& c : cases) table += c.line + "\r\n";
  Load(1, table);

  ASSERT_EQ(counters_.nrec, static_cast<std::int32_t>(cases.size()));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(Score(static_cast<int>(i) + 1), cases[i].score) << cases[i].line;
  }
}

TEST_F(LoadTableTest, ALoneMinusSignScoresNegativeZero) {
  Load(1, "1,A,B,-\r\n");
  EXPECT_EQ(Score(1), 0.0f);
  EXPECT_TRUE(std::signbit(Score(1)));
}

// The format report up to the wait for Return, for the line `shown` (the
// first 50 bytes of the line buffer).
std::string FormatReport(std::string_view record_and_commas, std::string_view shown) {
  return CrLfLines(
             {"", std::string(" >>エラー: ") + std::string(record_and_commas) + std::string(shown),
              "", " データ形式は次のようにして下さい．", "", "    受験番号,氏名,生年月日,得点",
              "    20119,山田太郎,1986.12.2, 282.0", "    22020,佐藤はなこ,1986.8.2, 231", ""}) +
         Sjis("          リターンしてください");
}

std::string OverflowReport() {
  return CrLfLines({"", "", " メモリオーバーです: 5000"}) + Sjis("          リターンしてください");
}

TEST_F(LoadTableTest, LineWithTooFewCommasEndsTheRunNamingItsRecordNumber) {
  platform_.SetConsoleInput("\n");
  Load(1, "1,A,a,1\r\n2,B,b,1\r\nheader,,,\r\n3,C,c,1\r\n");
  const int status =
      LoadUntilRunEnds(2, "4,D,d,1\r\n\r\n0,skipped,x,1\r\n5,E,e,1\r\n1,A,B\r\n6,F,f,1\r\n");

  EXPECT_EQ(status, kExitInputError);
  EXPECT_EQ(platform_.console_output(), FormatReport("    6  2  ", "1,A,B" + std::string(45, ' ')));
  EXPECT_EQ(platform_.console_reads(), 1);  // the wait for Return
  EXPECT_EQ(counters_.ntab[1], 2);
}

TEST_F(LoadTableTest, FormatReportShowsOnlyTheFirstFiftyBytesOfTheLine) {
  platform_.SetConsoleInput("\n");
  const std::string line = "7 " + std::string(60, 'x') + ",";  // one comma
  EXPECT_EQ(LoadUntilRunEnds(1, line + "\r\n"), kExitInputError);
  EXPECT_EQ(platform_.console_output(), FormatReport("    1  1  ", line.substr(0, 50)));
}

// Control bytes in a table line would drive the user's terminal (retitle
// it, clear it): the format report shows each as "?". A TAB stays, and so
// does Japanese text, none of whose bytes is a control byte.
TEST_F(LoadTableTest, FormatReportShowsControlBytesAsQuestionMarks) {
  struct Case {
    std::string line;   // the table's bytes
    std::string shown;  // in UTF-8, as FormatReport takes it
  };
  const Case cases[] = {
      {"7\x1b]0;PWNED\x07\x1b[2J", "7?]0;PWNED??[2J"},
      {std::string("8\0\x01\x1f\x7f\t~", 7), "8????\t~"},
      {Sjis("9 山田 表示 ソート\t"), "9 山田 表示 ソート\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    FakePlatform platform;
    platform.SetConsoleInput("\n");
    platform.AddFile("t.csv", c.line + "\r\n");
    Channels io(platform);
    TableInput& table = io.OpenTable("t.csv");
    EXPECT_THROW(loadtable(io.console(), table, 1, *store_, counters_), RunEnd);
    counters_ = RunCounters{};
    const std::string padded = c.shown + std::string(50 - c.line.size(), ' ');
    EXPECT_EQ(platform.console_output(), FormatReport("    1  0  ", padded));
  }
}

TEST_F(LoadTableTest, LoadsExactlyTheStoreCapacityWithoutAReport) {
  Load(1, RecordLines(3000));
  Load(2, RecordLines(2000, 3001));

  EXPECT_EQ(counters_.nrec, kStoreCapacity);
  EXPECT_EQ(counters_.ntotal, kStoreCapacity);
  EXPECT_EQ(counters_.ntab[1], 2000);
  EXPECT_EQ(Examno(kStoreCapacity), 5000);
  EXPECT_EQ(Tableno(kStoreCapacity), 2);
  EXPECT_EQ(platform_.console_output(), "");
}

TEST_F(LoadTableTest, ARecordBeyondTheCapacityEndsTheRunWithTheOverflowReport) {
  platform_.SetConsoleInput("\n");
  Load(1, RecordLines(kStoreCapacity));
  const int status = LoadUntilRunEnds(2, "0,zero,x,1\r\nheader\r\n9,Over,x,1\r\n");

  EXPECT_EQ(status, kExitInputError);
  EXPECT_EQ(platform_.console_output(), OverflowReport());
  EXPECT_EQ(platform_.console_reads(), 1);
  EXPECT_EQ(counters_.ntab[1], 0);
}

TEST_F(LoadTableTest, FullStoreStillSkipsZeroLinesAndChecksCommasFirst) {
  Load(1, RecordLines(kStoreCapacity));
  Load(2, "0,zero,x,1\r\n\r\n");
  EXPECT_EQ(counters_.ntotal, kStoreCapacity);

  platform_.SetConsoleInput("\n");
  EXPECT_EQ(LoadUntilRunEnds(3, "1,A,B\r\n"), kExitInputError);
  EXPECT_EQ(platform_.console_output(), FormatReport(" 5001  2  ", "1,A,B" + std::string(45, ' ')));
}

}  // namespace
}  // namespace tw
