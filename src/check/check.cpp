/*
 * Runs the check command from its arguments to its exit status. RunCheck chooses where text goes
 * and hands over to CheckWith, which surveys the tables, reads them, checks them together, and
 * then writes the findings and, if wanted, corrected copies. The steps pass results through one
 * CheckState and one CheckOutcome, both static, so one check runs at a time and StartCheck must
 * reset them first. A step that cannot complete skips the later checks and the copies, but the
 * findings so far are still reported.
 */
#include "check/check.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check/checker.h"
#include "check/report_writers.h"
#include "textio/bytes.h"
#include "textio/line_input.h"

namespace tw {
namespace checker_internal {

// Built on the first call and kept until the program ends, so it still holds the last check's
// results when another begins.
CheckState& State() {
  static CheckState state;
  return state;
}

}  // namespace checker_internal

namespace {

using checker_internal::CheckState;
using checker_internal::State;
using checker_internal::TableOf;
using checker_internal::TableState;
namespace say = phrases;

// Holds what the arguments said, unjudged: table_count may be larger than `tables`, and bad_option
// is the first unknown option, empty if there was none.
struct Options {
  bool help = false;
  bool version = false;
  bool english = false;
  bool fix = false;
  bool places = false;
  bool json = false;
  bool encoding_given = false;
  TextEncoding encoding = TextEncoding::kUtf8;
  std::array<std::string_view, kTableCount + 1> tables{};
  std::size_t table_count = 0;
  std::string_view bad_option;
};

// Does not fail: CheckWith judges the result, once there is somewhere to write messages. Options
// may stand between or after table names, and the last --encoding wins.
Options ParseOptions(std::span<const std::string_view> arguments) {
  Options options;
  bool only_names = false;
  for (const std::string_view argument : arguments) {
    // A lone "-" counts as a table name, and so does whatever follows "--", even if it begins with
    // a dash.
    if (!only_names && argument.starts_with("-") && argument.size() > 1) {
      if (argument == "--") {
        only_names = true;
      } else if (argument == "--help" || argument == "-h") {
        options.help = true;
      } else if (argument == "--version") {
        options.version = true;
      } else if (argument == "--english") {
        options.english = true;
      } else if (argument == "--fix") {
        options.fix = true;
      } else if (argument == "--places") {
        options.places = true;
      } else if (argument == "--json") {
        options.json = true;
      } else if (argument == "--encoding=utf8" || argument == "--encoding=utf-8") {
        options.encoding_given = true;
        options.encoding = TextEncoding::kUtf8;
      } else if (argument == "--encoding=cp932" || argument == "--encoding=sjis") {
        options.encoding_given = true;
        options.encoding = TextEncoding::kCp932;
      } else if (options.bad_option.empty()) {
        options.bad_option = argument;
      }
      continue;
    }
    // Counting goes on when the array is full, so that too many tables are still noticed.
    if (options.table_count < options.tables.size()) options.tables[options.table_count] = argument;
    ++options.table_count;
  }
  return options;
}

// Where tallyweave stops, in the order of its run: table A's name, then
// each table as it is opened and read, then the merge.
StopPoint StopOf(const CheckState& state, const CheckOutcome& outcome) {
  const ReportNameOutcome& report = outcome.report;
  if (!report.formed || report.is_table == 1) return {StopPhase::kBeforeTables, 0, 0};
  const StopPoint& as_is = state.as_is.stop;
  // Follows the run table by table, because an earlier table's bad record stops it before a later
  // table is opened. If reading stops in table 2 and table 3 has too long a name, the stop is in
  // table 2; if table 2's own name is too long, opening it comes first.
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
    const TableState& table = state.tables[static_cast<std::size_t>(t - 1)];
    if (table.name.size() > kFileNameLength || report.is_table == t) {
      return {StopPhase::kOpening, t, 0};
    }
    if (as_is.phase == StopPhase::kReading && as_is.table == t) return as_is;
  }
  // No table stopped the run in the loop, so the stop recorded while reading stands.
  return as_is;
}

// Must run before the first SurveyTable, since the state is static and may hold an earlier check.
// The caller has made sure that there are no more than kTableCount tables.
void StartCheck(CheckState& state, CheckOutcome& outcome, std::span<const std::string_view> tables,
                PlaceListener* listener) {
  state.counters = RunCounters{};
  state.as_is.counters = RunCounters{};
  state.as_is.stop = {};
  state.as_is.overflowed = false;
  state.overflow_reported = false;
  state.choices = CodeChoices{};
  state.findings.Reset(listener);
  outcome.table_count = static_cast<std::int32_t>(tables.size());
  // The outcome points into the state, so resetting the state's findings changes what an earlier
  // outcome shows.
  outcome.findings = &state.findings;
  for (std::size_t t = 0; t < tables.size(); ++t) {
    TableState& table = state.tables[t];
    table = TableState{};
    table.name = tables[t];
    outcome.tables[t].name = tables[t];
    // The answer buffer of tallyweave: the name cut to 128 bytes, blanks after it.
    table.answer.fill(' ');
    // string_view::copy adds no terminator, and the blanks filled in above remain after a short
    // name.
    tables[t].copy(table.answer.data(), std::min(tables[t].size(), kFileNameLength));
  }
}

// Asks whether to write the corrected copies.
bool AskToFix(Platform& platform, UserText& out) {
  out.EndLine();
  out.Say(say::kFixQuestion);
  // Flushed so that the question is on the screen before the program waits for the answer.
  out.Flush();
  std::array<char, 80> storage;
  LineReader console(storage);
  ConsoleBytes source(platform);
  LineBuffer answer;
  const LineRead read = console.ReadLine(source, answer);
  // Only a first letter of y or Y agrees; an empty line, the end of input or a failed read means
  // no, so nothing is written by default.
  return read.outcome == ReadOutcome::kLine && (answer[0] == 'y' || answer[0] == 'Y');
}

// Fills the entries of the tables given and leaves those beyond table_count as the caller had
// them.
void FillSummary(const CheckState& state, const CheckOutcome& outcome, CheckSummary& summary) {
  summary.table_count = outcome.table_count;
  for (std::size_t t = 0; t < static_cast<std::size_t>(outcome.table_count); ++t) {
    summary.lines[t] = outcome.tables[t].lines;
    summary.records[t] = outcome.records_as_is[t];
    summary.passed_over[t] = outcome.tables[t].passed_over;
  }
  summary.total = outcome.total_as_is;
  summary.examinees = outcome.examinees_as_is;
  summary.run_stops = outcome.run_stops();
  summary.findings = state.findings.causes();
  summary.fixable = state.findings.mended_causes();
}

// Returns the exit status. An unknown option outranks --help, which outranks --version, and these
// outrank a wrong number of tables. Such early returns leave `summary` untouched.
int CheckWith(Platform& platform, PersonConsole& person, const Options& options, UserText& out,
              TextSink& data_sink, CheckSummary* summary) {
  if (!options.bad_option.empty()) {
    out.Line(say::kUnknownOption, {Arg::FileName(options.bad_option)});
    out.Line(say::kUsage);
    return kCheckCannotRun;
  }
  if (options.help) {
    out.Line(say::kUsage);
    out.EndLine();
    out.Line(say::kHelp);
    return kCheckClean;
  }
  if (options.version) {
    out.Line(say::kVersion);
    return kCheckClean;
  }
  if (options.table_count == 0 || options.table_count > kTableCount) {
    out.Line(options.table_count == 0 ? say::kNoTables : say::kTooManyTables);
    out.Line(say::kUsage);
    return kCheckCannotRun;
  }
  const bool for_person = !options.places && !options.json;
  // Muted only now, so that usage errors and help are still shown with --json or --places, whose
  // own output does not go through `out`.
  if (!for_person) out.Mute();
  const bool cp932_names = person.FileNameEncoding() == TextEncoding::kCp932;
  const auto tables = std::span(options.tables.data(), options.table_count);

  CheckState& state = State();
  static CheckOutcome outcome;
  outcome = CheckOutcome{};
  PlacesReport places(platform);
  StartCheck(state, outcome, tables, options.places ? &places : nullptr);
  bool complete = true;
  // All tables are surveyed before the first is read. Tables count from 1 here, while the arrays
  // count from 0.
  for (std::int32_t t = 1; complete && t <= outcome.table_count; ++t) {
    complete = checker_internal::SurveyTable(platform, state, outcome, t);
  }
  for (std::int32_t t = 1; complete && t <= outcome.table_count; ++t) {
    complete = checker_internal::ReadTable(platform, state, outcome, t);
  }
  if (complete) {
    checker_internal::CheckOverAll(state, outcome);
    checker_internal::ReportFormats(state, outcome);
    checker_internal::CheckReportName(platform, state, outcome, cp932_names);
    // Comes after CheckReportName because StopOf decides from outcome.report as well as from the
    // tables.
    outcome.stop = StopOf(state, outcome);
  }
  PersonReport report(out);
  // Written even when a table could not be surveyed or read, so that what was found until then is
  // not lost.
  report.WriteFindings(outcome);
  if (complete) {
    bool fix = options.fix;
    // In a console window of its own, dropped files say nothing of --fix:
    // the user is asked.
    if (!fix && for_person && person.OwnsConsoleWindow() && state.findings.mended_causes() > 0) {
      fix = AskToFix(platform, out);
    }
    if (fix) checker_internal::WriteCopies(platform, state, outcome, cp932_names);
    report.WriteCopies(outcome);
    if (options.places) places.WriteEnd(outcome);
  }
  if (options.json) {
    // Comes after the copies, so that the outcome it writes already says how they went.
    WriteDataReport(data_sink, person.FileNameEncoding(), options.english, outcome);
  }
  if (summary != nullptr) FillSummary(state, outcome, *summary);
  // A check that could not finish and a failed copy outrank findings. Findings still give
  // kCheckFindings when copies were written, as the tables themselves are unchanged.
  if (!complete) return kCheckCannotRun;
  if (outcome.copies.failed) return kCheckCannotRun;
  return state.findings.causes() == 0 ? kCheckClean : kCheckFindings;
}

}  // namespace

// Gives the status of CheckWith unless standard output failed. `summary` may be null.
int RunCheck(Platform& platform, PersonConsole& person, std::span<const std::string_view> arguments,
             CheckSummary* summary) {
  const Options options = ParseOptions(arguments);
  const TextEncoding encoding =
      options.encoding_given ? options.encoding : person.UserTextEncoding();
  int status = kCheckClean;
  {
    PersonSink to_person(person);
    StandardOutputSink as_bytes(platform);
    // An encoding given by option sends the text as bytes to standard output; otherwise it goes
    // through the person's console in that console's own encoding.
    UserText out(options.encoding_given ? static_cast<TextSink&>(as_bytes)
                                        : static_cast<TextSink&>(to_person),
                 encoding, person.FileNameEncoding(), options.english);
    status = CheckWith(platform, person, options, out, as_bytes, summary);
    if (person.OwnsConsoleWindow()) {
      out.EndLine();
      out.Say(say::kPressReturn);
    }
  }
  // What the check says is its product: output that could not be written
  // is an error, said on standard error, as text tools do.
  if (const SysError error = platform.StandardOutputError(); !error.ok()) {
    StandardErrorSink to_errors(platform);
    UserText errors(to_errors, encoding, person.FileNameEncoding(), options.english);
    errors.Line(say::kWriteError, {Arg::SystemText(platform.ErrorText(error))});
    status = kCheckCannotRun;
  }
  // Waits last, after a write error has been reported, so that a window which closes with the
  // program stays open until the text has been read.
  if (person.OwnsConsoleWindow()) {
    // Read with the same reader as everything else; how the wait ends does
    // not matter.
    std::array<char, 80> storage;
    LineReader console(storage);
    ConsoleBytes source(platform);
    console.WaitForReturn(source);
  }
  return status;
}

}  // namespace tw
