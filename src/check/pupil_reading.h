// A pupil's row as a person reads it, and as the report will show it: the
// four cells a person sees, their texts in CP932 as the report would hold
// them, and what of the report's fields differs from the person's reading.
#ifndef TALLYWEAVE_CHECK_PUPIL_READING_H_
#define TALLYWEAVE_CHECK_PUPIL_READING_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check/reading.h"
#include "tables/record_store.h"

namespace tw::checker_internal {

// A text of a pupil in CP932, as the report would hold it if it showed
// what a person reads: the table's own bytes when it is CP932, else their
// conversion, of which the first bytes are kept (enough to compare with
// and to show what the report keeps of a long name).
struct Cp932Text {
  std::string_view text;  // CP932 bytes: the table's, or the first of `converted`
  std::size_t size = 0;   // bytes of the whole conversion
  bool encodable = true;
  std::array<char, 64> converted;

  std::string_view view() const { return text; }
  bool complete() const { return size == text.size(); }
};

// Converts `text` of a table in `encoding` to CP932; characters without a
// CP932 form are dropped and make the result not encodable.
void ConvertToCp932(std::string_view text, TableEncoding encoding, Cp932Text& result);

struct PupilReading {
  const Cell* exam_cell = nullptr;
  const Cell* name_cell = nullptr;
  const Cell* code_cell = nullptr;
  const Cell* score_cell = nullptr;
  Visible name;
  Visible code;
  Cp932Text name_cp932;
  Cp932Text code_cp932;
  std::string_view exam_text;  // visible
  std::string_view score_text;
  PersonNumber exam;
  PersonNumber score;
};

// The four cells of a pupil's row in `columns`, as a person reads them.
void ReadPupil(const Cells& cells, const ColumnMap& columns, TableEncoding encoding,
               PupilReading& pupil);

// What the report shows of one record.
struct ShownRecord {
  std::string_view name;  // as stored, without trailing blanks
  std::string_view code;
  std::int32_t exam_number = 0;
  float score = 0.0f;
};

ShownRecord ShownOf(const RecordStore& store, std::int32_t slot);

struct Differences {
  bool name = false;
  bool code = false;
  bool exam_number = false;
  bool score = false;

  bool any() const { return name || code || exam_number || score; }
};

// Where the report's fields differ from what a person reads in the row.
Differences Compare(const PupilReading& pupil, const ShownRecord& shown);

// The text holds a byte beyond ASCII.
bool BeyondAscii(std::string_view text);
// A rendered field without the blanks that right-align it.
std::string_view Shown(std::string_view rendered);
// The exam number fits the report's field (shows no asterisks).
bool FitsExamNumberField(std::int32_t exam_number);

}  // namespace tw::checker_internal

#endif  // TALLYWEAVE_CHECK_PUPIL_READING_H_
