#include "merge/merged_rows.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

#include "layout/formed_layout.h"
#include "textio/bytes.h"

namespace tw {
namespace {

// What one row shows for each table, A at index 0.
struct MergedRow {
  std::array<std::int32_t, kTableCount> examno{};
  std::array<float, kTableCount> score{};
  std::int32_t exam_count = 0;
};

// ---------------------------------------------------------------------------
// Layouts formed, when the program is built, from the number of tables and
// the widths of a row's fields, so that each is stated once.

// "(//'NO,氏名,個別記号,A番号,A点,B番号,B点,C番号,C点,D番号,D点,試験回数')"
constexpr auto kColumnHeaderText = Formed<[](LayoutForm& form) {
  form << u8"(//'NO,氏名,個別記号";
  for (std::int32_t table = 1; table <= kTableCount; ++table) {
    form << u8"," << TableLetter(table) << u8"番号," << TableLetter(table) << u8"点";
  }
  form << u8",試験回数')";
}>();

// "(i4,1h,,a,1h,,a,4(1h,,i7,1h,f6.2),1h,,i1)": the row number, the name, the
// individual code, an exam number and a score for each table, the number
// of records joined.
constexpr auto kRowText = Formed<[](LayoutForm& form) {
  form << u8"(i4,1h,,a,1h,,a," << kTableCount << u8"(1h,,i" << kExamNumberWidth << u8",1h,f"
       << kScoreWidth << u8"." << kScoreDecimals << u8"),1h,,i1)";
}>();

// The values of a row's table columns, in layout order: an exam number and
// a score for each table.
template <std::size_t column>
using ColumnValue = std::conditional_t<column % 2 == 0, std::int32_t, float>;

template <std::size_t column>
ColumnValue<column> ColumnOf(const MergedRow& row) {
  if constexpr (column % 2 == 0) {
    return row.examno[column / 2];
  } else {
    return row.score[column / 2];
  }
}

using TableColumns = std::make_index_sequence<2 * static_cast<std::size_t>(kTableCount)>;

template <class Columns>
struct RowLayoutOf;
template <std::size_t... column>
struct RowLayoutOf<std::index_sequence<column...>> {
  using type = Layout<std::int32_t, std::string_view, std::string_view, ColumnValue<column>...,
                      std::int32_t>;
};
using RowLayout = RowLayoutOf<TableColumns>::type;

// ---------------------------------------------------------------------------

// A field of blanks only keeps one of them.
std::int32_t TrimmedLength(std::string_view field) {
  return static_cast<std::int32_t>(std::max<std::size_t>(TrimTrailingBlanks(field).size(), 1));
}

void WriteColumnHeader(ReportFile& report) {
  static constexpr Layout<> kColumnHeader(kColumnHeaderText.text);
  report.Write(kColumnHeader);
}

// The tables whose exam numbers the error line for too many records shows,
// by table index, in the order it shows them: D, C, A, B.
constexpr auto kTooManyRecordsColumns = std::to_array<std::int32_t>({4, 3, 1, 2});

// Whether `columns` names every table once, and nothing else.
template <std::size_t kCount>
constexpr bool NamesEveryTableOnce(const std::array<std::int32_t, kCount>& columns) {
  if (columns.size() != static_cast<std::size_t>(kTableCount)) return false;
  for (std::int32_t table = 1; table <= kTableCount; ++table) {
    if (std::count(columns.begin(), columns.end(), table) != 1) return false;
  }
  return true;
}
static_assert(NamesEveryTableOnce(kTooManyRecordsColumns),
              "kTableCount: the error line for too many records shows the exam numbers of the "
              "tables listed in kTooManyRecordsColumns (now D, C, A, B); list every table once, "
              "in the order the line is to show them");

// "(//2x,'>> ERROR 受験回数: ',i3,4i6,1x,a10)": the count reached, the exam
// numbers of the first records placed, one per table, and the name's first
// ten bytes.
constexpr auto kTooManyRecordsText = Formed<[](LayoutForm& form) {
  form << u8"(//2x,'>> ERROR 受験回数: ',i3," << static_cast<int>(kTooManyRecordsColumns.size())
       << u8"i6,1x,a10)";
}>();
constexpr std::size_t kShownNameBytes = 10;

template <std::size_t>
using ExamNumberField = std::int32_t;

// The exam number a row holds for table `kTable`; a table the run does not
// have refuses to build.
template <std::int32_t kTable>
std::int32_t ExamNumberOfTable(const MergedRow& row) {
  static_assert(kTable >= 1 && kTable <= kTableCount,
                "kTableCount: the error line for too many records shows a table that the run "
                "does not have; list the tables in kTooManyRecordsColumns");
  return row.examno[static_cast<std::size_t>(kTable - 1)];
}

template <std::size_t... column>
[[noreturn]] void WriteTooManyRecords(Console& console, const MergedRow& row,
                                      std::string_view shown_name, std::index_sequence<column...>) {
  static constexpr Layout<std::int32_t, ExamNumberField<column>..., std::string_view>
      kTooManyRecords(kTooManyRecordsText.text);
  console.Write(kTooManyRecords, row.exam_count,
                ExamNumberOfTable<kTooManyRecordsColumns[column]>(row)..., shown_name);
  EndRun(kExitInputError);
}

// The error line shows the count reached (one more than an examinee may
// have), the exam numbers the records so far placed in each table, and the
// name cut to 10 bytes (trailing blanks of a short name included), its
// bytes as the console may show them.
[[noreturn]] void EndOnTooManyRecords(Console& console, const MergedRow& row,
                                      const NameField& name) {
  const std::array<char, kShownNameBytes> shown = ShownTableBytes<kShownNameBytes>(View(name));
  WriteTooManyRecords(console, row, View(shown),
                      std::make_index_sequence<kTooManyRecordsColumns.size()>());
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

template <std::size_t... column>
void WriteRowFields(ReportFile& report, std::int32_t row_number, std::string_view name,
                    std::string_view code, const MergedRow& row, std::index_sequence<column...>) {
  // Every row would otherwise build its layout afresh on the stack, a
  // kilobyte or so, before it writes some eighty bytes; a constant is built
  // once, when the program is.
  static constexpr RowLayout kRow(kRowText.text);
  report.Write(kRow, row_number, name, code, ColumnOf<column>(row)..., row.exam_count);
}

void WriteRow(ReportFile& report, std::int32_t row_number, const NameField& name,
              const CodeField& code, const MergedRow& row) {
  const TrimmedLengths lengths = cleng(name, code);
  WriteRowFields(report, row_number, View(name).substr(0, lengths.name),
                 View(code).substr(0, lengths.code), row, TableColumns());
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
