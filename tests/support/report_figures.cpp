/*
 * Finds labels in a report's bytes and reads the number after each, then counts the merged table's
 * rows by their line ends. The column header divides the two searches.
 */
#include "support/report_figures.h"

#include <cstdlib>

#include "support/expected_blocks.h"
#include "support/sjis.h"

namespace tw::testing {
namespace {

int OnlyOne(const std::vector<int>& figures) { return figures.size() == 1 ? figures[0] : -1; }

// CR LF line ends after the column header's own.
int RowsAfter(const std::string& report, std::size_t header) {
  // Starts at -1 so that the header's own line end brings it to 0: a header and three rows have
  // four line ends and give 3.
  int rows = -1;
  for (std::size_t at = report.find("\r\n", header); at != std::string::npos;
       at = report.find("\r\n", at + 2)) {
    ++rows;
  }
  return rows;
}

}  // namespace

std::vector<int> FiguresAfter(const std::string& whole_report, std::string_view marker) {
  // Without a header, find gives npos and substr keeps the whole report.
  const std::string report = whole_report.substr(0, whole_report.find(ColumnHeader()));
  std::vector<int> figures;
  for (std::size_t at = report.find(marker); at != std::string::npos;
       at = report.find(marker, at + 1)) {
    // A marker with no number after it gives 0.
    figures.push_back(std::atoi(report.c_str() + at + marker.size()));
  }
  return figures;
}

ReportFigures ReadReportFigures(const std::string& report) {
  ReportFigures figures;
  figures.counts = FiguresAfter(report, Sjis(" 受験者："));
  figures.total = OnlyOne(FiguresAfter(report, Sjis("受験者総数：")));
  figures.distinct = OnlyOne(FiguresAfter(report, Sjis("真の受験者数：")));
  if (const std::size_t header = report.find(ColumnHeader()); header != std::string::npos) {
    figures.rows = RowsAfter(report, header);
  }
  return figures;
}

}  // namespace tw::testing
