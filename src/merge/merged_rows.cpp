#include "merge/merged_rows.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "textio/bytes.h"

namespace tw {
namespace {

// What one row shows for each table, A at index 0.
struct MergedRow {
  std::array<std::int32_t, kTableCount> examno{};
  std::array<float, kTableCount> score{};
  std::int32_t exam_count = 0;
};

// A field of blanks only keeps one of them.
std::int32_t TrimmedLength(std::string_view field) {
  return static_cast<std::int32_t>(std::max<std::size_t>(TrimTrailingBlanks(field).size(), 1));
}

void WriteColumnHeader(ReportFile& report) {
  report.Write(u8"(//'NO,氏名,個別記号,A番号,A点,B番号,B点,C番号,C点,D番号,D点,試験回数')");
}

// The error line shows the count reached (5), the exam numbers the first four
// records placed, in the column order D, C, A, B, and the name cut to 10
// bytes (trailing blanks of a short name included).
[[noreturn]] void EndOnTooManyRecords(Console& console, const MergedRow& row,
                                      const NameField& name) {
  console.Write(u8"(//2x,'>> ERROR 受験回数: ',i3,4i6,1x,a10)", row.exam_count, row.examno[3],
                row.examno[2], row.examno[0], row.examno[1], View(name));
  EndRun(kExitInputError);
}

// Joins the records of `key` in store order; a later record of one table
// replaces an earlier one in that table's columns.
MergedRow BuildRow(Console& console, const RecordStore& store, const KeyIndex& index,
                   std::int32_t key) {
  MergedRow row;
  for (std::int32_t record = index.first_record(key); record != KeyIndex::kNoRecord;
       record = index.next_record(record)) {
    ++row.exam_count;
    if (row.exam_count > kMaxRecordsPerExaminee) {
      EndOnTooManyRecords(console, row, store.name[index.first_record(key)]);
    }
    const std::int32_t column = store.tableno[record] - 1;
    row.examno[column] = store.examno[record];
    row.score[column] = store.score[record];
  }
  return row;
}

void WriteRow(ReportFile& report, std::int32_t row_number, const NameField& name,
              const CodeField& code, const MergedRow& row) {
  // Every row would otherwise build its layout afresh on the stack, a
  // kilobyte or so, before it writes some eighty bytes; a constant is built
  // once, when the program is.
  static constexpr Layout<std::int32_t, std::string_view, std::string_view, std::int32_t, float,
                          std::int32_t, float, std::int32_t, float, std::int32_t, float,
                          std::int32_t>
      kRow(u8"(i4,1h,,a,1h,,a,4(1h,,i7,1h,f6.2),1h,,i1)");
  const TrimmedLengths lengths = cleng(name, code);
  report.Write(kRow, row_number, View(name).substr(0, lengths.name),
               View(code).substr(0, lengths.code), row.examno[0], row.score[0], row.examno[1],
               row.score[1], row.examno[2], row.score[2], row.examno[3], row.score[3],
               row.exam_count);
}

}  // namespace

TrimmedLengths cleng(const NameField& name, const CodeField& code) {
  return {TrimmedLength(View(name)), TrimmedLength(View(code))};
}

void WriteMergedTable(Console& console, ReportFile& report, const RecordStore& store,
                      const KeyIndex& index) {
  WriteColumnHeader(report);
  // Keys are numbered in the order of their first records, which is the
  // order the rows come out in.
  for (std::int32_t key = 0; key < index.key_count(); ++key) {
    const MergedRow row = BuildRow(console, store, index, key);
    const std::int32_t first = index.first_record(key);
    WriteRow(report, key + 1, store.name[first], store.birth[first], row);
  }
}

}  // namespace tw
