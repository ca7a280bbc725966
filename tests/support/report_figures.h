// The figures a finished report states, read back from its bytes: the
// count of each table, the total, the distinct examinees and the rows of
// the merged table. Only the lines before the merged table are searched
// for the labels: the rows hold table bytes, which may look like anything.
#ifndef TALLYWEAVE_TESTS_SUPPORT_REPORT_FIGURES_H_
#define TALLYWEAVE_TESTS_SUPPORT_REPORT_FIGURES_H_

#include <string>
#include <string_view>
#include <vector>

namespace tw::testing {

struct ReportFigures {
  std::vector<int> counts;  // per table, in order
  int total = -1;           // -1: not stated exactly once
  int distinct = -1;        // -1: not stated exactly once
  int rows = -1;            // -1: no merged table
};

ReportFigures ReadReportFigures(const std::string& report);

// The figure after each `marker` (CP932 bytes) before the merged table.
std::vector<int> FiguresAfter(const std::string& report, std::string_view marker);

}  // namespace tw::testing

#endif  // TALLYWEAVE_TESTS_SUPPORT_REPORT_FIGURES_H_
