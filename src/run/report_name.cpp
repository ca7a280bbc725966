/*
 * The 1-based dot position doubles as a length: A1.csv with 3 gives A1.TBL.csv.
 */
#include "run/report_name.h"

#include "textio/bytes.h"

namespace tw {

ReportName ReportNameOf(const FileNameBuffer& answer, std::size_t dot_position) {
  ReportName name;
  name.Append(View(answer).substr(0, dot_position)).Append(kReportSuffix);
  return name;
}

}  // namespace tw
