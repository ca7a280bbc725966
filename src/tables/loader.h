// The table loader: reads the table open on the input channel into the
// record store.
//
// What becomes of one line is decided by TakeLine() alone, from the line's
// 80 bytes and the counters: the loader acts on its outcome with the
// console messages, and the table check (src/check) calls the very same
// function to predict what the loader will store.
#ifndef TALLYWEAVE_TABLES_LOADER_H_
#define TALLYWEAVE_TABLES_LOADER_H_

#include <array>
#include <cstdint>

#include "tables/record_store.h"
#include "tables/scanner.h"
#include "textio/buffers.h"
#include "textio/console.h"
#include "textio/table_input.h"

namespace tw {

// Comma positions of a line, 1-based, as the comma locator gives them.
using CommaPositions = std::array<std::int32_t, kMaxCommaPositions>;

// A line must hold at least this many commas: exam number, name, individual
// code and score are separated by the first three.
inline constexpr std::int32_t kFieldCommas = 3;

enum class LineOutcome {
  kPassedOver,  // the first number is zero or missing: not a record
  kMalformed,   // an exam number but fewer than three commas: the run stops
  kOverflow,    // a record that the full store cannot take: the run stops
  kStored,      // stored as record counters.nrec
};

struct TakenLine {
  LineOutcome outcome = LineOutcome::kPassedOver;
  float first_number = 0.0f;     // the first number on the line, 0 when none
  std::int32_t exam_number = 0;  // set unless the line was passed over
  std::int32_t comma_count = 0;  // set unless the line was passed over
  CommaPositions commas{};       // set unless the line was passed over
};

// Decides what becomes of `line` as a line of table `table_index` and acts
// on it: a record is stored as record counters.nrec + 1 and counted in
// counters.nrec and counters.ntab. A malformed line and an overflow leave
// counters.nrec counting the faulty line (the record number the messages
// show) and store nothing; a line passed over changes nothing.
TakenLine TakeLine(const LineBuffer& line, std::int32_t table_index, RecordStore& store,
                   RunCounters& counters);

// The exam number kept for a first number: rounded to the nearest integer,
// halves away from zero; the lowest 32-bit value when it does not fit.
std::int32_t ExamNumber(float first_number);

// Reads table `table_index` (1 to kTableCount) from `table` to its end, appending
// every accepted record and counting it in counters.nrec and counters.ntab;
// on return counters.ntotal equals counters.nrec. A malformed line or a
// 5001st record ends the run with a console message and does not return.
void loadtable(Console& console, TableInput& table, std::int32_t table_index, RecordStore& store,
               RunCounters& counters);

}  // namespace tw

#endif  // TALLYWEAVE_TABLES_LOADER_H_
