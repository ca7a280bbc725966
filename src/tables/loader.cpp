#include "tables/loader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "tables/scanner.h"
#include "textio/buffers.h"
#include "textio/bytes.h"

namespace tw {
namespace {

// How much of a malformed line the format report shows.
constexpr std::size_t kShownLineBytes = 50;
static_assert(kShownLineBytes <= kLineLength);

// Fills `field` with blanks and copies into it the bytes strictly between
// two comma positions, as many as fit. The bytes are not decoded, so a
// double-byte character may be cut after its first byte.
template <std::size_t kWidth>
void CopyBetweenCommas(const LineBuffer& line, std::int32_t left_comma, std::int32_t right_comma,
                       std::array<char, kWidth>& field) {
  field.fill(' ');
  // The byte after the 1-based position p sits at index p.
  const auto first = static_cast<std::size_t>(left_comma);
  const auto length = static_cast<std::size_t>(right_comma - left_comma - 1);
  std::copy_n(line.begin() + static_cast<std::ptrdiff_t>(first), std::min(length, kWidth),
              field.begin());
}

void StoreRecord(std::int32_t record_number, std::int32_t table_index, std::int32_t exam_number,
                 const LineBuffer& line, const CommaPositions& commas, RecordStore& store) {
  const auto slot = static_cast<std::size_t>(record_number - 1);
  store.examno[slot] = exam_number;
  store.score[slot] = FirstScannedValue(commas[2], line);
  CopyBetweenCommas(line, commas[0], commas[1], store.name[slot]);
  CopyBetweenCommas(line, commas[1], commas[2], store.birth[slot]);
  store.tableno[slot] = table_index;
}

// The line has an exam number but too few commas to be a record: show it
// with its record number, show the expected form, wait, end the run.
[[noreturn]] void ReportMalformedLine(Console& console, std::int32_t record_number,
                                      std::int32_t comma_count, const LineBuffer& line) {
  const std::array<char, kShownLineBytes> shown = ShownTableBytes<kShownLineBytes>(View(line));
  console.Write(u8"(/' >>エラー: ',i5,i3,2x,a//' データ形式は次のようにして下さい．')",
                record_number, comma_count, View(shown));
  console.Write(
      u8"(/'    受験番号,氏名,生年月日,得点'/'    20119,山田太郎,1986.12.2, 282.0'"
      u8"/'    22020,佐藤はなこ,1986.8.2, 231')");
  console.Write(u8"(/10x,'リターンしてください',$)");
  console.WaitForReturn();
  EndRun(kExitInputError);
}

// The record would not fit into the store. The message names the capacity,
// whichever table overflowed it.
[[noreturn]] void ReportOverflow(Console& console) {
  console.Write(u8"(//' メモリオーバーです:',i5/10x,'リターンしてください',$)", kStoreCapacity);
  console.WaitForReturn();
  EndRun(kExitInputError);
}

}  // namespace

// The float converts to double exactly and std::round rounds that exact
// value, so no second rounding creeps in. An infinite first number gives
// the lowest 32-bit value too.
std::int32_t ExamNumber(float first_number) {
  const double rounded = std::round(static_cast<double>(first_number));
  constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
  if (!(rounded >= kLowest && rounded <= kHighest)) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(rounded);
}

TakenLine TakeLine(const LineBuffer& line, std::int32_t table_index, RecordStore& store,
                   RunCounters& counters) {
  TakenLine taken;
  taken.first_number = FirstScannedValue(0, line);
  // No exam number (an empty line, a header line, a zero): not a record.
  if (taken.first_number == 0.0f) return taken;
  // Counted before the line is judged further, so that a message names the
  // record this line would have become.
  ++counters.nrec;
  taken.exam_number = ExamNumber(taken.first_number);
  ncomma(line, taken.commas, taken.comma_count);
  if (taken.comma_count < kFieldCommas) {
    taken.outcome = LineOutcome::kMalformed;
  } else if (counters.nrec > kStoreCapacity) {
    taken.outcome = LineOutcome::kOverflow;
  } else {
    taken.outcome = LineOutcome::kStored;
    StoreRecord(counters.nrec, table_index, taken.exam_number, line, taken.commas, store);
    ++counters.ntab[static_cast<std::size_t>(table_index - 1)];
  }
  return taken;
}

void loadtable(Console& console, TableInput& table, std::int32_t table_index, RecordStore& store,
               RunCounters& counters) {
  LineBuffer line;
  while (table.ReadLine(line)) {
    const TakenLine taken = TakeLine(line, table_index, store, counters);
    if (taken.outcome == LineOutcome::kMalformed) {
      ReportMalformedLine(console, counters.nrec, taken.comma_count, line);
    }
    if (taken.outcome == LineOutcome::kOverflow) ReportOverflow(console);
  }
  counters.ntotal = counters.nrec;
}

}  // namespace tw
