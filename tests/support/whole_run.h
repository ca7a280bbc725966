// Whole runs of the program on the in-memory platform: the tables set up
// under the names the dialogue asks for, the answers that name them, and
// what a run leaves behind.
#ifndef TALLYWEAVE_TESTS_SUPPORT_WHOLE_RUN_H_
#define TALLYWEAVE_TESTS_SUPPORT_WHOLE_RUN_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_platform.h"

namespace tw::testing {

// The names tables A to D get, in the order the dialogue asks for them.
inline constexpr std::array<std::string_view, 4> kTableNames = {"a.csv", "b.csv", "c.csv", "d.csv"};

// Puts `tables` on `platform` under the first kTableNames; returns their names.
std::vector<std::string_view> AddTables(FakePlatform& platform,
                                        const std::vector<std::string>& tables);

// The answers that name `names` in turn, then a blank answer that ends the
// tables and a Return for every wait that may follow.
std::string AnswersNaming(const std::vector<std::string_view>& names);

// The report's name as the run derives it from table A's answer, the first
// line of `answers` (its first 128 bytes): up to its first dot, then
// "TBL.csv"; none when it holds no dot.
std::optional<std::string> ReportNameFor(std::string_view answers);

// What a run leaves behind.
struct WholeRun {
  int status = -1;
  std::string console;
  std::string error;
  std::optional<std::string> report;  // the file `report_name`, if there is one
  int open_handles = 0;               // files still open at the end
};

// Runs tallyweave on `platform`, whose console input is set already.
WholeRun RunWhole(FakePlatform& platform, const std::optional<std::string>& report_name);

}  // namespace tw::testing

#endif  // TALLYWEAVE_TESTS_SUPPORT_WHOLE_RUN_H_
