#include "run/run.h"

#include <array>
#include <cstddef>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>

#include "merge/distinct_count.h"
#include "merge/key_index.h"
#include "merge/merged_rows.h"
#include "run/dialogue.h"
#include "run/report_lines.h"
#include "run/report_name.h"
#include "tables/loader.h"
#include "tables/record_store.h"
#include "textio/buffers.h"
#include "textio/bytes.h"
#include "textio/channels.h"
#include "textio/line_input.h"

namespace tw {
namespace {

static_assert(kTableCount >= 2, "kTableCount: the run always asks for tables A and B");

// Everything a run keeps.
struct RunState {
  FileNameBuffer answer{};
  RecordStore store;
  RunCounters counters;
  KeyIndex key_index;  // working storage of the merge stage
  ReportName report_name;
  bool report_lines_done = false;  // every line has gone to the report
};

// The run's storage is reserved when the program is built, so a run that
// has started never asks for memory and cannot fail for want of it. Each
// run starts from a zero-filled state.
RunState& FreshRunState() {
  alignas(RunState) static std::byte storage[sizeof(RunState)];
  static_assert(std::is_trivially_destructible_v<RunState>);
  return *::new (static_cast<void*>(storage)) RunState();
}

// Opens table A, creates the report named after it and reads table A. The
// report's lines can be written from here on.
ReportFile& StartWithTableA(Channels& io, RunState& state, RunObserver& observer) {
  Console& console = io.console();
  observer.TableAsked(TableLetter(1));
  PromptForTableA(console);
  console.ReadAnswer(state.answer);
  observer.TableNamed(TableLetter(1), AnsweredFileName(state.answer));
  TableInput& table = io.OpenTable(View(state.answer));
  const std::size_t dot = FirstOccurrence(View(state.answer), ".");
  if (dot == 0) {
    ShowNoDotMessage(console);
    console.WaitForReturn();
    EndRun(kExitInputError);
  }
  state.report_name = ReportNameOf(state.answer, dot);
  const std::string_view report_name = state.report_name.view();
  ShowReportName(console, report_name);
  ReportFile& report = io.CreateReport(report_name);
  observer.ReportCreated(report_name, report.created());
  DateBuffer date;
  io.DateText(date);
  WriteHeaderBlock(report, state.report_name, date);
  loadtable(console, table, 1, state.store, state.counters);
  return report;
}

// Asks for table B, or for an optional table after it, and reads it; false
// when the answer for an optional table begins with a blank, which ends the
// reading of tables.
bool ReadNextTable(Channels& io, ReportFile& report, RunState& state, std::int32_t table_index,
                   RunObserver& observer) {
  Console& console = io.console();
  io.CloseTable();
  observer.TableAsked(TableLetter(table_index));
  if (table_index == 2) {
    PromptForTableB(console);
  } else {
    PromptForOptionalTable(console, TableLetter(table_index));
  }
  console.ReadAnswer(state.answer);
  if (table_index > 2 && state.answer[0] == ' ') return false;
  observer.TableNamed(TableLetter(table_index), AnsweredFileName(state.answer));
  TableInput& table = io.OpenTable(View(state.answer));
  WriteFileLine(report, TableLetter(table_index), state.answer);
  loadtable(console, table, table_index, state.store, state.counters);
  return true;
}

void ShowCounts(Console& console, ReportFile& report, const RunCounters& counters,
                std::int32_t table_index) {
  const std::int32_t count = counters.ntab[table_index - 1];
  WriteCountLine(report, table_index, TableLetter(table_index), count);
  ShowTableCount(console, table_index, TableLetter(table_index), count, counters.ntotal);
}

// Reads table A and the tables that follow it, as many as the run takes;
// returns the report.
ReportFile& ReadTables(Channels& io, RunState& state, RunObserver& observer) {
  state.counters = RunCounters{};
  ReportFile& report = StartWithTableA(io, state, observer);
  ShowCounts(io.console(), report, state.counters, 1);
  for (std::int32_t table_index = 2; table_index <= kTableCount; ++table_index) {
    if (!ReadNextTable(io, report, state, table_index, observer)) break;
    ShowCounts(io.console(), report, state.counters, table_index);
  }
  observer.TablesEnded();
  return report;
}

void RunSteps(Channels& io, RunState& state, RunObserver& observer) {
  Console& console = io.console();
  // Before anything is shown: a run that cannot tell local time is refused
  // rather than dating its report in another zone.
  io.PrepareDate();
  ShowBanner(console);
  ReportFile& report = ReadTables(io, state, observer);
  WriteTotalLine(report, state.counters.ntotal);
  ShowGrandTotal(console, state.counters.ntotal);
  WriteNotes(report);
  // One index of the matching keys serves the count and the merged rows.
  state.key_index.Build(state.store, state.counters.ntotal);
  WriteDistinctCount(console, report, state.key_index);
  WriteMergedTable(console, report, state.store, state.key_index);
  state.report_lines_done = true;
  ShowClosingPrompt(console);
  console.WaitForReturn();
}

// Keeps a window that closes with the program open over the failure report
// until Return is pressed. Every unit is closed by now, so the wait cannot
// end in a second report.
void WaitBeforeWindowCloses(Platform& platform, Console& console) {
  PromptToCloseWindow(console);
  std::array<char, 80> storage;
  LineReader reader(storage);
  ConsoleBytes source(platform);
  reader.WaitForReturn(source);
}

int Run(Platform& platform, RunObserver& observer, PersonConsole* person) {
  Channels io(platform);
  RunState& state = FreshRunState();
  int status = kExitNormal;
  try {
    RunSteps(io, state, observer);
  } catch (const RunEnd& end) {
    status = end.status;
  }
  status = io.Finish(status);
  if (state.report_lines_done && io.report_closed_whole()) {
    observer.ReportWritten(state.report_name.view());
  }
  if (status == kExitFailure && person != nullptr && person->OwnsConsoleWindow()) {
    WaitBeforeWindowCloses(platform, io.console());
  }
  observer.RunEnded(status);
  return status;
}

}  // namespace

int RunTallyWeave(Platform& platform, RunObserver& observer) {
  return Run(platform, observer, nullptr);
}

int RunTallyWeave(Platform& platform) {
  RunObserver nobody;
  return Run(platform, nobody, nullptr);
}

int RunTallyWeave(Platform& platform, PersonConsole& person) {
  RunObserver nobody;
  return Run(platform, nobody, &person);
}

}  // namespace tw
