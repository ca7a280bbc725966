// What the two file units (1, the table; 2, the report) have in common: the
// connection of a unit to a file, the words a failure report uses for a
// refused open, and the rule that one file is connected to one unit at a
// time.
#ifndef TALLYWEAVE_TEXTIO_FILE_UNIT_H_
#define TALLYWEAVE_TEXTIO_FILE_UNIT_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "layout/source_place.h"
#include "platform/platform.h"
#include "textio/buffers.h"
#include "textio/bytes.h"
#include "textio/failure_report.h"
#include "textio/units.h"

namespace tw {

// A unit's connection: a default FileUnit is connected to nothing.
struct FileUnit {
  FileHandle handle = kNoFile;
  Access access = Access::kRead;
  std::array<char, kReportNameLength> name{};
  std::size_t name_length = 0;

  bool connected() const { return handle != kNoFile; }
  std::string_view name_view() const { return std::string_view(name.data(), name_length); }
};

// The reason line of a failure report: a fixed text, or one that names a
// file (at most kReportNameLength bytes) or carries the platform's text.
using ReasonText = FixedText<512>;

// Why an open was refused, as the program tells it: the refusals it has
// words of its own for, and the rest, for which it gives the platform's
// text. The failure report and the table check each word these in their
// own language.
enum class Refusal {
  kNoSuchFile,
  kPermissionDenied,
  kIsDirectory,
  kNotRegularFile,  // a FIFO, socket or device
  kInUse,           // held by another run or program
  kLinkToNothing,   // the name is taken, but leads to no file
  kPlatformText,
};
Refusal RefusalOf(SysError error);

// Why an open of `name` was refused, in the words the failure report uses.
ReasonText RefusalText(Platform& platform, SysError error, std::string_view name);

// The unit connected, with `granted` access, to the file that the open of
// `name` gave; when the open was refused, ends the run with a failure
// report on `unit` giving the reason (the unit names no file then).
FileUnit ConnectOrFail(Platform& platform, FailureReport& failures, Unit unit,
                       std::string_view name, const OpenResult& opened, Access granted,
                       SourcePlace place);

// Ends the run with a failure report on `unit` when `name` is the file that
// `other` is connected to, or when the file system cannot tell whether it
// is: taking it for another file could read the report as a table, or
// write the report over a table. A name that leads to no file passes.
void RefuseFileOfOtherUnit(Platform& platform, FailureReport& failures, Unit unit,
                           std::string_view name, const FileUnit& other, SourcePlace place);

}  // namespace tw

#endif  // TALLYWEAVE_TEXTIO_FILE_UNIT_H_
