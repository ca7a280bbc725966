// The report's name, formed from table A's answer: the answer up to and
// including its first dot, then "TBL.csv". The run creates the report under
// it; the table check says where the report will be written.
#ifndef TALLYWEAVE_RUN_REPORT_NAME_H_
#define TALLYWEAVE_RUN_REPORT_NAME_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "textio/buffers.h"

namespace tw {

// Held apart from the answer buffer so that a dot near the end of a long
// answer still gives the whole name.
class ReportName {
 public:
  // `dot_position` is the 1-based position of the first '.' in `answer`.
  ReportName(const FileNameBuffer& answer, std::size_t dot_position);
  std::string_view view() const { return std::string_view(bytes_.data(), length_); }

 private:
  std::array<char, kReportNameLength> bytes_{};
  std::size_t length_ = 0;
};

}  // namespace tw

#endif  // TALLYWEAVE_RUN_REPORT_NAME_H_
