// The report's name as tallyweave forms it from table A's answer: where it
// is written, a name that no extension gives, a file it replaces, and the
// names that stop the run (no dot at all, a table's own name).
#include "check/checker.h"
#include "check/names.h"
#include "run/report_name.h"
#include "textio/bytes.h"

namespace tw::checker_internal {
namespace {

void ReportRun(CheckState& state, const Message& message) {
  Finding finding;
  finding.kind = Kind::kReportName;
  finding.stops = true;
  finding.message = message;
  state.findings.Add(finding);
}

}  // namespace

void CheckReportName(Platform& platform, CheckState& state, CheckOutcome& outcome,
                     bool cp932_names) {
  const TableState& table_a = TableOf(state, 1);
  const FileNameBuffer& answer = table_a.answer;
  const std::size_t dot = FirstOccurrence(View(answer), ".");
  ReportNameOutcome& report = outcome.report;
  if (dot == 0) {
    ReportRun(state, Message(say::kNoDot, {Arg::FileName(table_a.name)}));
    return;
  }
  state.report_name = ReportNameOf(answer, dot);
  report.formed = true;
  report.name = state.report_name.view();
  report.file_start = FileNameStart(report.name, cp932_names);
  const std::size_t name_start = FileNameStart(AnsweredFileName(answer), cp932_names);
  // `dot` counts from 1: the first dot is byte dot - 1.
  if (dot - 1 <= name_start) {
    report.odd = true;
    report.hidden = report.name[report.file_start] == '.';
  }
  const IdentifyResult report_identity = platform.IdentifyPath(report.name);
  // No such file yet: the run creates it. A file that cannot be told apart
  // from the tables is left to the run, which refuses it with a reason.
  if (!report_identity.error.ok()) return;
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
    const TableState& table = TableOf(state, t);
    if (!table.identified || !(table.id == report_identity.id)) continue;
    report.is_table = t;
    if (t == 1) {
      ReportRun(state, Message(say::kReportIsTableA, {Arg::FileName(report.name)}));
    } else {
      ReportRun(state, Message(say::kReportIsTable,
                               {Arg::ProgramText(TableLetter(t)), Arg::FileName(report.name)}));
    }
    return;
  }
  report.replaces = true;
}

}  // namespace tw::checker_internal
