// The check's prediction against the program itself: on random tables, the
// records per table, the total, the distinct examinees and the rows that
// tallyweave writes to its report are those the check predicts, and the
// check says the run stops exactly when it does.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "merge/merged_rows.h"
#include "run/run.h"
#include "support/fake_person_console.h"
#include "support/fake_platform.h"
#include "support/report_figures.h"
#include "support/sjis.h"
#include "support/whole_run.h"
#include "textio/units.h"

namespace tw {
namespace {

using ::tw::testing::AddTables;
using ::tw::testing::FakePlatform;
using ::tw::testing::Sjis;

// Random tables full of what the check looks for: names and codes that
// collide when cut, quotes, odd scores and exam numbers, passed-over lines,
// long lines, the same examinee several times, mixed line ends, now and
// then a line with too few commas.
class TableMaker {
 public:
  explicit TableMaker(std::uint32_t seed) : random_(seed) {}

  std::string Table() {
    std::string bytes;
    const int lines = Pick(0, 25);
    for (int i = 0; i < lines; ++i) bytes += Line() + LineEnd();
    return bytes;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  template <class T>
  const T& OneOf(const std::vector<T>& choices) {
    return choices[static_cast<std::size_t>(Pick(0, static_cast<int>(choices.size()) - 1))];
  }

  std::string LineEnd() { return OneOf<std::string>({"\r\n", "\n", "\r\n", "\r"}); }

  std::string ExamNumber() {
    return OneOf<std::string>({std::to_string(Pick(1, 99999)), "0", "", "20119.5", "12345678",
                               Sjis("２０１"), "A12", "-3", " 7", "0.4"});
  }
  std::string Name() {
    // A number before most names keeps examinees with more than four
    // records, which stop the run, to a few runs.
    std::string name = Pick(0, 3) == 0 ? "" : std::to_string(Pick(0, 20));
    switch (Pick(0, 9)) {
      case 0:
        return name + Sjis("山田太郎");
      case 1:
        return name + Sjis("佐藤はなこ");
      case 2:
        return name + Sjis("鈴木");
      case 3:
        // Quoted, as a spreadsheet writes it.
        return std::string(1, '"').append(name).append(Sjis("山田")).append(1, '"');
      case 4:
        return name + Sjis("山田太郎左衛門之助右衛門一");
      case 5:
        return name + Sjis("山田太郎左衛門之助右衛門二");
      case 6:
        return name + Sjis("X山田太郎左衛門之助右衛門");
      case 7:
        return std::string(1, ' ').append(name).append(Sjis("鈴木"));
      case 8:
        return name;
      default:
        return name + "abc";
    }
  }
  std::string Code() {
    return OneOf<std::string>({"3A", "3B", "1986.12.2", "2015.04.01-1", "2015.04.01-2",
                               Sjis("一組の鈴木さん"), "", "\"3A\""});
  }
  std::string Score() {
    return OneOf<std::string>({std::to_string(Pick(0, 100)), " 82.5", "", Sjis("欠席"),
                               Sjis("８０"), "1e2", "100000", "-1", "\"70\"", "66.7",
                               std::to_string(Pick(0, 100)) + Sjis("点")});
  }

  std::string Line() {
    const int kind = Pick(0, 199);
    // Too few commas: with an exam number, the run stops.
    if (kind == 0) return ExamNumber() + "," + Name();
    if (kind < 10) return Sjis("受験番号,氏名,生年月日,得点");
    if (kind < 20) return "";
    if (kind < 30) {
      return ExamNumber() + "," + Name() + "," + Code() + "," + std::string(70, ' ') + Score();
    }
    if (kind < 40) return ExamNumber() + ",\"" + Sjis("山田,太郎") + "\"," + Code() + "," + Score();
    return ExamNumber() + "," + Name() + "," + Code() + "," + Score() +
           (Pick(0, 3) == 0 ? ",extra" : "");
  }

  std::mt19937 random_;
};

TEST(CheckPropertyTest, PredictsWhatTallyWeaveWrites) {
  constexpr std::uint32_t kRuns = 300;
  int stopped_runs = 0;
  for (std::uint32_t seed = 0; seed < kRuns; ++seed) {
    TableMaker maker(seed);
    const int table_count = 2 + static_cast<int>(seed % 3);
    std::vector<std::string> tables;
    for (int t = 0; t < table_count; ++t) tables.push_back(maker.Table());
    FakePlatform program;
    FakePlatform check;
    testing::FakePersonConsole person;
    const std::vector<std::string_view> names = AddTables(program, tables);
    AddTables(check, tables);
    program.SetConsoleInput(testing::AnswersNaming(names));
    const int status = RunTallyWeave(program);

    CheckSummary summary;
    const int check_status = RunCheck(check, person, names, &summary);
    ASSERT_NE(check_status, kCheckCannotRun) << "seed " << seed;
    ASSERT_EQ(summary.table_count, table_count);

    if (summary.run_stops) {
      ++stopped_runs;
      EXPECT_EQ(status, kExitInputError) << "seed " << seed;
      EXPECT_EQ(check_status, kCheckFindings) << "seed " << seed;
      continue;
    }
    ASSERT_EQ(status, kExitNormal) << "seed " << seed << "\n" << program.console_output();
    const testing::ReportFigures report =
        testing::ReadReportFigures(program.file("a.TBL.csv").bytes);
    ASSERT_EQ(report.counts.size(), static_cast<std::size_t>(table_count)) << "seed " << seed;
    for (int t = 0; t < table_count; ++t) {
      EXPECT_EQ(report.counts[t], summary.records[t]) << "seed " << seed << " table " << t;
    }
    EXPECT_EQ(report.total, summary.total) << "seed " << seed;
    EXPECT_EQ(report.distinct, summary.examinees) << "seed " << seed;
    EXPECT_EQ(report.rows, summary.examinees) << "seed " << seed;
  }
  // Both kinds of run must have been met for the test to mean anything.
  EXPECT_GT(stopped_runs, 0);
  EXPECT_LT(stopped_runs, static_cast<int>(kRuns) / 2);
}

// The numbers on either side of the edges of the report's exam number and
// score fields, where the row layout's widths put them: with 7 columns, and
// 6 with 2 decimals, 9999999 fits and 10000000 does not; 999.99 and -99.99
// fit, 1000 and -100 do not. The check finds a number that does not fit
// exactly where tallyweave's report shows asterisks.
TEST(CheckPropertyTest, JudgesWhatFitsByTheReportsFields) {
  // A number at an edge, as text: `integer` nines, or a one and `integer`
  // zeros, then the decimals, all nines.
  const auto edge = [](bool fits, int integer, int decimals, bool negative) {
    std::string text(negative ? 1 : 0, '-');
    if (!fits) text.push_back('1');
    text.append(static_cast<std::size_t>(integer), fits ? '9' : '0');
    if (decimals > 0) {
      text.push_back('.');
      text.append(static_cast<std::size_t>(decimals), '9');
    }
    return text;
  };
  const int integer_digits = kScoreWidth - kScoreDecimals - 1;  // with no sign
  const int d = kScoreDecimals;
  struct Line {
    std::string name;
    std::string exam_number;
    std::string score;
  };
  const std::vector<Line> lines = {
      {"Aoki", edge(true, kExamNumberWidth, 0, false), "50"},
      {"Baba", edge(false, kExamNumberWidth, 0, false), "50"},
      {"Chiba", "3", edge(true, integer_digits, d, false)},
      {"Doi", "4", edge(false, integer_digits, 0, false)},
      {"Endo", "5", edge(true, integer_digits - 1, d, true)},
      {"Fujii", "6", edge(false, integer_digits - 1, 0, true)},
  };
  std::string table;
  for (const Line& line : lines)
    table += line.exam_number + "," + line.name + ",C," + line.score + "\r\n";

  FakePlatform program;
  program.AddFile("a.csv", table);
  program.AddFile("b.csv", "");
  program.SetConsoleInput("a.csv\nb.csv\n\n\n");
  ASSERT_EQ(RunTallyWeave(program), kExitNormal);
  // A row: its number, the name, the code, then table A's exam number and
  // score, each after a comma.
  std::set<std::string> shown_as_asterisks;
  const std::string report = program.file("a.TBL.csv").bytes;
  for (const Line& line : lines) {
    const std::size_t row = report.find("," + line.name + ",C,");
    ASSERT_NE(row, std::string::npos) << line.name;
    const std::string fields = report.substr(row + line.name.size() + 4);
    const auto exam_width = static_cast<std::size_t>(kExamNumberWidth);
    const auto score_width = static_cast<std::size_t>(kScoreWidth);
    if (fields.substr(0, exam_width) == std::string(exam_width, '*')) {
      shown_as_asterisks.insert(line.name + " exam-number");
    }
    if (fields.substr(exam_width + 1, score_width) == std::string(score_width, '*')) {
      shown_as_asterisks.insert(line.name + " score");
    }
  }
  EXPECT_EQ(shown_as_asterisks,
            (std::set<std::string>{"Baba exam-number", "Doi score", "Fujii score"}));

  // The check's places: "finding<TAB>table<TAB>line<TAB>kind".
  FakePlatform check;
  testing::FakePersonConsole person;
  check.AddFile("a.csv", table);
  check.AddFile("b.csv", "");
  RunCheck(check, person, std::vector<std::string_view>{"--places", "a.csv", "b.csv"});
  std::set<std::string> found;
  std::istringstream places(check.console_output());
  for (std::string place; std::getline(places, place);) {
    std::istringstream fields(place);
    std::string number, letter, line, kind;
    std::getline(fields, number, '\t');
    std::getline(fields, letter, '\t');
    std::getline(fields, line, '\t');
    std::getline(fields, kind, '\t');
    if (number == "summary") continue;
    found.insert(lines.at(std::stoul(line) - 1).name + " " + kind);
  }
  EXPECT_EQ(found, shown_as_asterisks) << check.console_output();
}

}  // namespace
}  // namespace tw
