// Failure reports and the end of the run.
#include "textio/bytes.h"
#include "textio/text_io.h"

namespace tw {
namespace {

// The source file's own name, without the directories it was built from.
std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string_view TextIo::UnitName(Unit unit) const {
  switch (unit) {
    case Unit::kConsoleIn:
      return "stdin";
    case Unit::kConsoleOut:
      return "stdout";
    case Unit::kStandardError:
      return "stderr";
    case Unit::kTable:
      return table_.name_view();
    case Unit::kReport:
      return report_.name_view();
  }
  return {};
}

void TextIo::WriteFailureReport(Unit unit, std::string_view reason, SourcePlace place) {
  // Room for a source name, a file name of the longest report name and a
  // reason that names it once more.
  FixedText<1024> report;
  report.Append("At line ").Append(place.line);
  report.Append(" of file ").Append(BaseName(place.file));
  report.Append(" (unit = ").Append(static_cast<int>(unit));
  report.Append(", file = '").Append(UnitName(unit)).Append("')\n");
  report.Append("Runtime error: ").Append(reason).Append("\n");
  platform_.WriteStandardError(report.view());
  failure_reported_ = true;
}

void TextIo::Fail(Unit unit, std::string_view reason, SourcePlace place) {
  WriteFailureReport(unit, reason, place);
  throw RunEnd{kExitFailure};
}

void TextIo::FailOnError(Unit unit, SysError error, SourcePlace place) {
  Fail(unit, platform_.ErrorText(error), place);
}

void TextIo::EndRun(int status) { throw RunEnd{status}; }

int TextIo::Finish(int status) {
  CloseTable();
  CloseReport(status);
  return status;
}

}  // namespace tw
