#include "textio/failure_report.h"

#include "textio/bytes.h"

namespace tw {
namespace {

// The source file's own name, without the directories it was built from.
std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

void FailureReport::Write(Unit unit, std::string_view file_name, std::string_view reason,
                          SourcePlace place) {
  // Room for a source name, a file name of the longest report name and a
  // reason that names it once more.
  FixedText<1024> report;
  report.Append("At line ").Append(place.line);
  report.Append(" of file ").Append(BaseName(place.file));
  report.Append(" (unit = ").Append(static_cast<int>(unit));
  report.Append(", file = '").Append(file_name).Append("')\n");
  report.Append("Runtime error: ").Append(reason).Append("\n");
  platform_.WriteStandardError(report.view());
  written_ = true;
}

void FailureReport::Fail(Unit unit, std::string_view file_name, std::string_view reason,
                         SourcePlace place) {
  Write(unit, file_name, reason, place);
  throw RunEnd{kExitFailure};
}

void FailureReport::Fail(Unit unit, std::string_view file_name, SysError error, SourcePlace place) {
  Fail(unit, file_name, platform_.ErrorText(error), place);
}

void FailureReport::WriteIfFirst(Unit unit, std::string_view file_name, SysError error,
                                 SourcePlace place) {
  if (!written_) Write(unit, file_name, platform_.ErrorText(error), place);
}

}  // namespace tw
