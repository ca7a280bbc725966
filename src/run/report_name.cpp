#include "run/report_name.h"

#include "textio/bytes.h"

namespace tw {

ReportName::ReportName(const FileNameBuffer& answer, std::size_t dot_position) {
  length_ = View(answer).substr(0, dot_position).copy(bytes_.data(), dot_position);
  length_ += kReportSuffix.copy(bytes_.data() + length_, kReportSuffix.size());
}

}  // namespace tw
