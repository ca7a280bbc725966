#include "run/run.h"

#include <cstddef>
#include <new>
#include <string_view>
#include <type_traits>

#include "merge/distinct_count.h"
#include "merge/key_index.h"
#include "merge/merged_rows.h"
#include "run/dialogue.h"
#include "run/report_lines.h"
#include "tables/loader.h"
#include "tables/record_store.h"
#include "textio/bytes.h"
#include "textio/text_io.h"

namespace tw {
namespace {

constexpr std::string_view kTableLetters[] = {"A", "B", "C", "D"};

std::string_view Letter(std::int32_t table_index) { return kTableLetters[table_index - 1]; }

// Everything a run keeps.
struct RunState {
  FileNameBuffer answer{};
  RecordStore store;
  RunCounters counters;
  KeyIndex key_index;  // working storage of the merge stage
};

// The run's storage is reserved when the program is built, so a run that
// has started never asks for memory and cannot fail for want of it. Each
// run starts from a zero-filled state.
RunState& FreshRunState() {
  alignas(RunState) static std::byte storage[sizeof(RunState)];
  static_assert(std::is_trivially_destructible_v<RunState>);
  return *::new (static_cast<void*>(storage)) RunState();
}

// Opens table A and creates the report named after it.
void StartWithTableA(TextIo& io, RunState& state) {
  PromptForTableA(io);
  io.ReadAnswer(state.answer);
  io.OpenTable(View(state.answer));
  const std::size_t dot = FirstOccurrence(View(state.answer), ".");
  if (dot == 0) {
    ShowNoDotMessage(io);
    io.WaitForReturn();
    io.EndRun(kExitInputError);
  }
  const ReportName report_name(state.answer, dot);
  ShowReportName(io, report_name.view());
  io.CreateReport(report_name.view());
  WriteHeaderBlock(io, report_name);
}

// Asks for table B, C or D and opens it; false when the answer for C or D
// begins with a blank, which ends the reading of tables.
bool OpenNextTable(TextIo& io, RunState& state, std::int32_t table_index) {
  io.CloseTable();
  if (table_index == 2) {
    PromptForTableB(io);
  } else {
    PromptForOptionalTable(io, Letter(table_index));
  }
  io.ReadAnswer(state.answer);
  if (table_index > 2 && state.answer[0] == ' ') return false;
  io.OpenTable(View(state.answer));
  WriteFileLine(io, Letter(table_index), state.answer);
  return true;
}

void ReadTables(TextIo& io, RunState& state) {
  RunCounters& counters = state.counters;
  counters = RunCounters{};
  for (std::int32_t table_index = 1; table_index <= kTableCount; ++table_index) {
    if (table_index > 1 && !OpenNextTable(io, state, table_index)) break;
    loadtable(io, table_index, state.store, counters);
    const std::int32_t count = counters.ntab[table_index - 1];
    WriteCountLine(io, table_index, Letter(table_index), count);
    ShowTableCount(io, table_index, Letter(table_index), count, counters.ntotal);
  }
}

void RunSteps(TextIo& io, RunState& state) {
  ShowBanner(io);
  StartWithTableA(io, state);
  ReadTables(io, state);
  WriteTotalLine(io, state.counters.ntotal);
  ShowGrandTotal(io, state.counters.ntotal);
  WriteNotes(io);
  // One index of the matching keys serves the count and the merged rows.
  state.key_index.Build(state.store, state.counters.ntotal);
  WriteDistinctCount(io, state.key_index);
  WriteMergedTable(io, state.store, state.key_index);
  ShowClosingPrompt(io);
  io.WaitForReturn();
}

}  // namespace

int RunTallyWeave(Platform& platform) {
  TextIo io(platform);
  RunState& state = FreshRunState();
  int status = kExitNormal;
  try {
    RunSteps(io, state);
  } catch (const RunEnd& end) {
    status = end.status;
  }
  return io.Finish(status);
}

}  // namespace tw
