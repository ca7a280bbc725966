// The report's name, formed from table A's answer: the answer up to and
// including its first dot, then "TBL.csv". The run creates the report under
// it; the table check says where the report will be written.
#ifndef TALLYWEAVE_RUN_REPORT_NAME_H_
#define TALLYWEAVE_RUN_REPORT_NAME_H_

#include <cstddef>

#include "textio/buffers.h"
#include "textio/bytes.h"

namespace tw {

// Held apart from the answer buffer so that a dot near the end of a long
// answer still gives the whole name; sized for the longest answer and the
// suffix, so nothing is ever cut.
using ReportName = FixedText<kReportNameLength>;

// The name for an answer whose first '.' is at the 1-based `dot_position`.
ReportName ReportNameOf(const FileNameBuffer& answer, std::size_t dot_position);

}  // namespace tw

#endif  // TALLYWEAVE_RUN_REPORT_NAME_H_
