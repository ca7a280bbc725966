// The run's channels, wired together: the console (units 5 and 6), the
// input channel (unit 1), the report channel (unit 2) and the failure
// reports on standard error (unit 0).
//
// Each channel is a room of its own (console.h, table_input.h,
// report_file.h, failure_report.h); this class owns them and keeps the
// rules that join them: the report's held-back lines reach the file before
// the console is read and before each table is read, a file open on one
// unit is refused on the other,
// and Finish() closes every unit at the end of the run. The report is
// handed out only when it is created, so report lines can be written only
// once it is open.
//
// A channel that fails writes a failure report and throws
// RunEnd{kExitFailure}; the program's own errors end the run through
// EndRun() (units.h). The top of the run catches RunEnd and calls Finish().
#ifndef TALLYWEAVE_TEXTIO_CHANNELS_H_
#define TALLYWEAVE_TEXTIO_CHANNELS_H_

#include <string_view>

#include "layout/source_place.h"
#include "platform/platform.h"
#include "textio/buffers.h"
#include "textio/console.h"
#include "textio/failure_report.h"
#include "textio/report_file.h"
#include "textio/table_input.h"

namespace tw {

class Channels {
 public:
  explicit Channels(Platform& platform);
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  Console& console() { return console_; }

  // Opens a table on the input channel (see TableInput::Open); the table
  // open before must have been closed.
  TableInput& OpenTable(std::string_view answer, SourcePlace place = SourcePlace::Here());
  void CloseTable() { table_.Close(); }

  // Creates the report (see ReportFile::Create).
  ReportFile& CreateReport(std::string_view name, SourcePlace place = SourcePlace::Here());

  // Makes ready what the date needs; a failure report on unit 2, the
  // report's, whose DATE line would show another zone's time, when that
  // cannot be done.
  void PrepareDate(SourcePlace place = SourcePlace::Here());
  // The platform's local date and time; all blanks when longer than the
  // buffer.
  void DateText(DateBuffer& date);

  // Closes every unit; returns the exit status of the run, which becomes
  // kExitFailure when the report's last bytes cannot be written or its
  // close fails.
  int Finish(int status);
  // True when Finish() wrote every byte of the report and closed it
  // without error.
  bool report_closed_whole() const { return report_.closed_whole(); }

 private:
  Platform& platform_;
  FailureReport failures_;
  ReportFile report_;
  Console console_;
  TableInput table_;
};

}  // namespace tw

#endif  // TALLYWEAVE_TEXTIO_CHANNELS_H_
