// Failure reports: the two lines on standard error that end a run when the
// file system or the console fails it.
//
//   At line <n> of file <source> (unit = <u>, file = '<name>')
//   Runtime error: <reason>
//
// The position is that of the statement or request that met the failure;
// the unit is the channel it failed on and the name that channel's file
// ("stdin" for the console). Fail() writes a report and throws
// RunEnd{kExitFailure}; the top of the run catches it and closes every
// unit. A failure met while those units close is written only when no
// report has been written yet, so a run never shows two.
#ifndef TALLYWEAVE_TEXTIO_FAILURE_REPORT_H_
#define TALLYWEAVE_TEXTIO_FAILURE_REPORT_H_

#include <string_view>

#include "layout/source_place.h"
#include "platform/platform.h"
#include "textio/units.h"

namespace tw {

class FailureReport {
 public:
  explicit FailureReport(Platform& platform) : platform_(platform) {}
  FailureReport(const FailureReport&) = delete;
  FailureReport& operator=(const FailureReport&) = delete;

  // Writes a report and ends the run.
  [[noreturn]] void Fail(Unit unit, std::string_view file_name, std::string_view reason,
                         SourcePlace place);
  // The same, with the platform's text for `error` as the reason.
  [[noreturn]] void Fail(Unit unit, std::string_view file_name, SysError error, SourcePlace place);

  // Writes a report unless one has been written already; the run goes on.
  // For failures met while the run is ending.
  void WriteIfFirst(Unit unit, std::string_view file_name, SysError error, SourcePlace place);

 private:
  void Write(Unit unit, std::string_view file_name, std::string_view reason, SourcePlace place);

  Platform& platform_;
  bool written_ = false;
};

}  // namespace tw

#endif  // TALLYWEAVE_TEXTIO_FAILURE_REPORT_H_
