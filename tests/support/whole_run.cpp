/*
 * Prepares table files and console answers for a run on the fake platform, then collects its
 * results. The names from AddTables suit AnswersNaming, whose text ReportNameFor can turn into the
 * report name that RunWhole looks up.
 */
#include "support/whole_run.h"

#include "run/run.h"

namespace tw::testing {

std::vector<std::string_view> AddTables(FakePlatform& platform,
                                        const std::vector<std::string>& tables) {
  std::vector<std::string_view> names;
  // Tables past the fourth are dropped; the returned views refer to constant names, so they
  // outlive this call.
  for (std::size_t t = 0; t < tables.size() && t < kTableNames.size(); ++t) {
    platform.AddFile(std::string(kTableNames[t]), tables[t]);
    names.push_back(kTableNames[t]);
  }
  return names;
}

std::string AnswersNaming(const std::vector<std::string_view>& names) {
  std::string answers;
  for (std::string_view name : names) answers.append(name).append("\n");
  return answers + "\n\n\n\n";
}

std::optional<std::string> ReportNameFor(std::string_view answers) {
  std::string answer(answers.substr(0, answers.find_first_of("\r\n")));
  // Pads or cuts to 128 bytes, so a later dot is not found; "a.csv" gives "a.TBL.csv".
  answer.resize(128, ' ');
  const std::size_t dot = answer.find('.');
  if (dot == std::string::npos) return std::nullopt;
  return answer.substr(0, dot + 1) + "TBL.csv";
}

WholeRun RunWhole(FakePlatform& platform, const std::optional<std::string>& report_name) {
  WholeRun run;
  run.status = RunTallyWeave(platform);
  run.console = platform.console_output();
  run.error = platform.error_output();
  if (report_name && platform.Exists(*report_name)) run.report = platform.file(*report_name).bytes;
  run.open_handles = platform.open_handles();
  return run;
}

}  // namespace tw::testing
