// Whole runs on the in-memory platform: fuzzer-chosen answers, up to four
// tables and injected faults, with the run's invariants checked every time.
//
// Each input describes a scenario (the files, the answers typed) and a set
// of faults (refused opens, a read error in a table, a full disk or a failed
// cut on the report, the console input ending or failing after some line).
// The scenario runs twice: once as it is, once with the faults. Both runs
// must end with status 0, 1 or 2, leave standard error empty or holding one
// two-line failure report (exactly when the status is 2), close every file,
// and leave a report made of complete CR LF lines. Both must write every
// report line that their console shows was written. A fault can only end
// the faulty run early: until then it behaves as the run without faults, so
// its console and report are prefixes of that run's, and a fault that never
// triggers changes nothing at all.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/run.h"
#include "support/expected_blocks.h"
#include "support/fake_platform.h"
#include "support/finding.h"
#include "support/sjis.h"
#include "support/text.h"
#include "support/whole_run.h"
#include "textio/units.h"

namespace {

using tw::testing::AddContext;
using tw::testing::Check;
using tw::testing::Contains;
using tw::testing::FakePlatform;
using tw::testing::FindingContext;
using tw::testing::kTableNames;
using tw::testing::PosixError;
using tw::testing::ReportNameFor;
using tw::testing::Sjis;

constexpr char kReportOfA[] = "a.TBL.csv";

// Names and codes from small sets, so that keys repeat across and within
// tables; some with leading blanks, Shift_JIS bytes or cut at 24 bytes.
const std::string& Name(int i) {
  static const std::string names[] = {
      "Aoki", " Aoki", Sjis("山田太郎"), Sjis("佐藤はなこ"), "Abcdefghijklmnopqrstuvwxyz",
      "",     "Baba"};
  return names[i];
}
constexpr const char* kCodes[] = {"1A", "3A", "", "1986.12.2", "ABCDEFGHIJKL"};
constexpr const char* kScores[] = {"70", "82.375", "-1",  "1000",      "0.125", "",
                                   "-",  "99.995", "1e5", "123456789", "2.675"};
constexpr const char* kLineEnds[] = {"\r\n", "\n", "\r"};

std::string MakeRecordLine(FuzzedDataProvider& data) {
  std::string line;
  switch (data.ConsumeIntegralInRange(0, 9)) {
    case 0: {
      static const std::string header = Sjis("受験番号,氏名,生年月日,得点");
      line = header;
      break;
    }
    case 1:
      break;  // an empty line
    case 2:
      line = std::to_string(data.ConsumeIntegralInRange(-2, 9)) + ",A,B";  // too few commas
      break;
    case 3:
      line = data.ConsumeRandomLengthString(120);
      break;
    default: {
      // One statement per choice: the operands of + have no fixed order of
      // evaluation, and make_seeds.py relies on this one.
      const int examno = data.ConsumeIntegralInRange(-3, 30000);
      const std::string& name = Name(data.ConsumeIntegralInRange(0, 6));
      const char* code = kCodes[data.ConsumeIntegralInRange(0, 4)];
      const char* score = kScores[data.ConsumeIntegralInRange(0, 10)];
      line = std::to_string(examno) + "," + name + "," + code + "," + score;
      if (data.ConsumeIntegralInRange(0, 7) == 0) line += "," + data.ConsumeRandomLengthString(20);
    }
  }
  return line + kLineEnds[data.ConsumeIntegralInRange(0, 2)];
}

std::string MakeTable(FuzzedDataProvider& data) {
  std::string table;
  if (data.ConsumeIntegralInRange(0, 4) == 0) {
    table = data.ConsumeRandomLengthString(3000);
  } else {
    for (int n = data.ConsumeIntegralInRange(0, 12); n > 0; --n) table += MakeRecordLine(data);
  }
  // Now and then a table long enough to fill the store.
  if (!table.empty() && data.ConsumeIntegralInRange(0, 63) == 0) {
    const std::string piece = table;
    for (int n = data.ConsumeIntegralInRange(1, 5100); n > 1 && table.size() < (1u << 17); --n) {
      table += piece;
    }
  }
  return table;
}

std::string MakeAnswer(FuzzedDataProvider& data) {
  static const char* const menu[] = {"a.csv",  "b.csv",    "c.csv",   "d.csv", "",
                                     " c.csv", kReportOfA, "dir.csv", "nodot", "a.csv  "};
  const int choice = data.ConsumeIntegralInRange(0, 10);
  if (choice == 10) return data.ConsumeRandomLengthString(140);
  return menu[choice];
}

struct Refusal {
  std::string name;
  int code;
  std::optional<tw::Access> access;  // none: every access is refused
};

struct Scenario {
  std::string tables[4];
  std::string nodot;  // a table whose name has no dot
  std::string console;
  std::optional<std::string> old_report;  // a report left by an earlier run
  bool report_read_only = false;

  // Faults, only in the faulty run.
  std::vector<Refusal> refusals;
  int read_error_table = -1;
  std::size_t read_error_at = 0;
  std::optional<std::size_t> report_write_limit;
  bool report_cut_fails = false;
  std::optional<std::size_t> console_end;    // at a line end
  std::optional<std::size_t> console_error;  // at a line end

  bool report_faults() const { return report_write_limit.has_value() || report_cut_fails; }
};

// Offsets just after each LF of the console input, and 0.
std::vector<std::size_t> LineStarts(const std::string& console) {
  std::vector<std::size_t> starts = {0};
  for (std::size_t i = 0; i < console.size(); ++i) {
    if (console[i] == '\n') starts.push_back(i + 1);
  }
  return starts;
}

Scenario MakeScenario(FuzzedDataProvider& data) {
  Scenario s;
  for (std::string& table : s.tables) table = MakeTable(data);
  s.nodot = MakeTable(data);
  for (int n = data.ConsumeIntegralInRange(0, 8); n > 0; --n) {
    s.console += MakeAnswer(data);
    if (n > 1 || data.ConsumeBool()) s.console += kLineEnds[data.ConsumeIntegralInRange(0, 2)];
  }
  if (data.ConsumeIntegralInRange(0, 3) == 0) {
    // Old content as complete lines, so that a report left untouched still
    // reads as lines.
    s.old_report = std::string(data.ConsumeIntegralInRange(0, 3), 'x') + "old\r\n";
    s.report_read_only = data.ConsumeIntegralInRange(0, 3) == 0;
  }

  static const int codes[] = {ENOENT, EACCES, EROFS, EISDIR, EIO, ENOSPC, EPERM};
  static const char* const names[] = {"a.csv", "b.csv", "c.csv", "d.csv", kReportOfA};
  for (int n = data.ConsumeIntegralInRange(0, 2); n > 0; --n) {
    Refusal refusal{names[data.ConsumeIntegralInRange(0, 4)],
                    codes[data.ConsumeIntegralInRange(0, 6)], std::nullopt};
    if (data.ConsumeBool())
      refusal.access = static_cast<tw::Access>(data.ConsumeIntegralInRange(0, 2));
    s.refusals.push_back(refusal);
  }
  if (data.ConsumeIntegralInRange(0, 3) == 0) {
    s.read_error_table = data.ConsumeIntegralInRange(0, 3);
    const std::size_t size = s.tables[s.read_error_table].size();
    s.read_error_at = data.ConsumeIntegralInRange<std::size_t>(0, size);
  }
  if (data.ConsumeIntegralInRange(0, 3) == 0) {
    s.report_write_limit = data.ConsumeIntegralInRange<std::size_t>(0, 40000);
  }
  s.report_cut_fails = data.ConsumeIntegralInRange(0, 7) == 0;
  const std::vector<std::size_t> starts = LineStarts(s.console);
  if (data.ConsumeIntegralInRange(0, 2) == 0) {
    s.console_end = starts[data.ConsumeIntegralInRange<std::size_t>(0, starts.size() - 1)];
  }
  if (data.ConsumeIntegralInRange(0, 5) == 0) {
    s.console_error = starts[data.ConsumeIntegralInRange<std::size_t>(0, starts.size() - 1)];
  }
  return s;
}

void SetUp(const Scenario& s, bool with_faults, bool with_old_report, FakePlatform& platform) {
  for (int i = 0; i < 4; ++i) {
    FakePlatform::File& table = platform.AddFile(std::string(kTableNames[i]), s.tables[i]);
    if (with_faults && i == s.read_error_table) table.read_error_at = s.read_error_at;
  }
  platform.AddFile("nodot", s.nodot);
  platform.AddDirectory("dir.csv");
  // A report file made beforehand, in every run of the scenario, so that
  // faults can be set on it. Without old content it is an empty file, which
  // the run replaces as it would create a missing one.
  if (s.old_report || s.report_faults()) {
    FakePlatform::File& report =
        platform.AddFile(kReportOfA, with_old_report ? s.old_report.value_or("") : "");
    report.writable = !s.report_read_only;
    if (with_faults) {
      report.write_limit = s.report_write_limit;
      report.truncate_fails = s.report_cut_fails;
    }
  }
  std::string console = s.console;
  if (with_faults && s.console_end) console.resize(*s.console_end);
  platform.SetConsoleInput(console);
  if (with_faults && s.console_error) platform.FailConsoleAfter(*s.console_error);
  if (!with_faults) return;
  for (const Refusal& refusal : s.refusals) {
    if (refusal.access) {
      platform.RefuseOpen(refusal.name, *refusal.access, PosixError(refusal.code));
    } else {
      platform.RefuseOpen(refusal.name, PosixError(refusal.code));
    }
  }
}

struct Outcome {
  int status;
  std::string console;
  std::string error;
  std::optional<std::string> report;
  int failed_unit = -1;
};

Outcome Run(const Scenario& s, bool with_faults, bool with_old_report) {
  FakePlatform platform;
  SetUp(s, with_faults, with_old_report, platform);
  const tw::testing::WholeRun whole = tw::testing::RunWhole(platform, ReportNameFor(s.console));
  Outcome run{whole.status, whole.console, whole.error, whole.report};
  if (const std::size_t at = run.error.find(" (unit = "); at != std::string::npos) {
    run.failed_unit = run.error[at + 9] - '0';
  }
  const std::string label = with_faults ? "faulty " : with_old_report ? "plain " : "fresh ";
  FindingContext() += label + "status: " + std::to_string(run.status) + "\n";
  AddContext(label + "console", run.console);
  AddContext(label + "stderr", run.error);
  AddContext(label + "report", run.report.value_or("(none)"));
  Check(whole.open_handles == 0, "a file left open at the end");
  return run;
}

// "At line N of file F (unit = U, file = 'NAME')" LF "Runtime error: ..." LF
void CheckFailureReport(const Outcome& run) {
  const std::string& error = run.error;
  Check(error.ends_with("\n"), "failure report ends with LF");
  const std::size_t first_end = error.find('\n');
  Check(first_end + 1 < error.size(), "failure report has two lines");
  Check(error.find('\n', first_end + 1) == error.size() - 1, "failure report has only two lines");
  const std::string_view position(error.data(), first_end);
  const std::string_view reason(error.data() + first_end + 1, error.size() - first_end - 2);
  Check(position.starts_with("At line ") && position.ends_with("')"), "position line");
  Check(reason.starts_with("Runtime error: ") && reason.size() > 15, "reason line");
  const std::size_t unit_at = position.find(" (unit = ");
  Check(unit_at != std::string_view::npos, "position line names the unit");
  const char unit = position[unit_at + 9];
  Check(unit == '1' || unit == '2' || unit == '5', "failing unit is 1, 2 or 5");
  Check(position.substr(unit_at + 10, 9) == ", file = ", "position line names the file");
  Check(run.failed_unit == unit - '0', "failing unit");
  if (unit == '5') {
    Check(Contains(position, "file = 'stdin'"), "console failures name stdin");
  }
}

std::size_t CountLines(std::string_view text) {
  std::size_t lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string_view::npos;
       at = text.find("\r\n", at + 2)) {
    ++lines;
  }
  return lines;
}

// What the console shows as done must be in the report. The console texts
// are matched from the start of a line: an input error line echoes a table
// line, which may hold the same bytes but never a line end.
void CheckReportAgainstConsole(const Outcome& run) {
  struct CountLine {
    std::string console;
    std::string report;
  };
  static const CountLine count_lines[] = {
      {Sjis("\r\n     > A 受験者："), Sjis("\r\n A 受験者：")},
      {Sjis("\r\n     > B 受験者："), Sjis("\r\n B 受験者：")},
      {Sjis("\r\n     > C 受験者："), Sjis("\r\n C 受験者：")},
      {Sjis("\r\n     > D 受験者："), Sjis("\r\n D 受験者：")},
  };
  static const std::string console_distinct = Sjis("\r\n   真の受験者数：");
  static const std::string distinct = Sjis(" 真の受験者数：");
  static const std::string closing = Sjis("\r\n     よければリターンしてください・・・・・");
  static const std::string header = tw::testing::ColumnHeader() + "\r\n";
  const std::string report = run.report.value_or("");
  for (const CountLine& line : count_lines) {
    if (Contains(run.console, line.console)) {
      Check(Contains(report, line.report), "count line shown but not in the report");
    }
  }
  if (Contains(run.console, console_distinct)) {
    Check(Contains(report, distinct), "distinct count shown but not in the report");
  }
  if (!run.console.ends_with(closing)) return;
  // The run got to its end: the merged table is whole, one row per examinee.
  const std::size_t count_at = report.find(distinct);
  const std::size_t header_at = report.find(header);
  Check(count_at != std::string::npos && header_at != std::string::npos, "merged table missing");
  const int examinees = std::atoi(report.substr(count_at + distinct.size(), 7).c_str());
  const std::size_t rows = CountLines(std::string_view(report).substr(header_at + header.size()));
  Check(rows == static_cast<std::size_t>(examinees), "rows differ from the distinct count");
}

void CheckRun(Outcome& run, bool report_may_be_short) {
  Check(run.status == tw::kExitNormal || run.status == tw::kExitInputError ||
            run.status == tw::kExitFailure,
        "exit status other than 0, 1 or 2");
  Check(run.error.empty() == (run.status != tw::kExitFailure), "failure report iff status 2");
  if (!run.error.empty()) CheckFailureReport(run);
  Check(run.console.size() < (1u << 16), "console output out of bounds");
  if (!run.report) return;
  Check(run.report->size() < (1u << 20), "report out of bounds");
  if (report_may_be_short) return;
  Check(run.report->empty() || run.report->ends_with("\r\n"), "report ends inside a line");
  CheckReportAgainstConsole(run);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const Scenario scenario = MakeScenario(data);
  std::string& context = FindingContext();
  context.clear();
  AddContext("answers", scenario.console);
  for (int i = 0; i < 4; ++i)
    AddContext(std::string(kTableNames[i]), scenario.tables[i].substr(0, 400));
  if (scenario.old_report) AddContext("old report", *scenario.old_report);
  context += "faults:";
  for (const Refusal& r : scenario.refusals) {
    context += " refuse " + r.name + " errno " + std::to_string(r.code) +
               (r.access ? " access " + std::to_string(static_cast<int>(*r.access)) : "") + ";";
  }
  if (scenario.read_error_table >= 0) {
    context += " read error in " + std::string(kTableNames[scenario.read_error_table]) + " at " +
               std::to_string(scenario.read_error_at) + ";";
  }
  if (scenario.report_write_limit)
    context += " report full at " + std::to_string(*scenario.report_write_limit) + ";";
  if (scenario.report_cut_fails) context += " cut fails;";
  if (scenario.console_end)
    context += " console ends at " + std::to_string(*scenario.console_end) + ";";
  if (scenario.console_error)
    context += " console fails at " + std::to_string(*scenario.console_error) + ";";
  context += "\n";

  Outcome plain = Run(scenario, /*with_faults=*/false, /*with_old_report=*/true);
  CheckRun(plain, /*report_may_be_short=*/false);

  // A report left by an earlier run leaves no trace once the run writes.
  if (scenario.old_report && !scenario.report_read_only) {
    Outcome fresh = Run(scenario, false, /*with_old_report=*/false);
    if (plain.failed_unit != 2 && fresh.failed_unit != 2 && plain.report &&
        *plain.report != *scenario.old_report) {
      Check(fresh.status == plain.status, "an old report changed the status");
      Check(fresh.report == plain.report, "an old report left a trace");
    }
  }

  Outcome faulty = Run(scenario, /*with_faults=*/true, /*with_old_report=*/true);
  // A full disk leaves the report short, and a failed cut leaves old bytes
  // behind the first lines; either must then end the run with a failure
  // report, unless another failure has ended it first.
  const bool report_full = scenario.report_write_limit && faulty.report &&
                           ReportNameFor(scenario.console) == kReportOfA &&
                           faulty.report->size() >= *scenario.report_write_limit;
  if (report_full && plain.report && plain.report->size() > *scenario.report_write_limit) {
    Check(faulty.status == tw::kExitFailure, "a full disk went unreported");
  }
  CheckRun(faulty, /*report_may_be_short=*/report_full ||
                       (scenario.report_cut_fails && faulty.failed_unit == 2));
  if (faulty.error.empty()) {
    // No fault triggered, or none that may end the run: all as without them.
    Check(faulty.status == plain.status, "a fault that ended nothing changed the status");
    Check(faulty.console == plain.console, "a fault that ended nothing changed the console");
    Check(faulty.report == plain.report, "a fault that ended nothing changed the report");
    return 0;
  }
  Check(plain.console.starts_with(faulty.console), "console differs before the fault");
  // A write or a cut that failed on a report left by an earlier run may
  // leave that run's bytes behind the new ones: only a report fault that
  // was not the one reported must leave a prefix.
  if (faulty.report && !(scenario.report_faults() && faulty.failed_unit == 2)) {
    const bool untouched = scenario.old_report && *faulty.report == *scenario.old_report;
    Check(untouched || (plain.report && plain.report->starts_with(*faulty.report)),
          "report differs before the fault");
  }
  return 0;
}
