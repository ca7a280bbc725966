// The table check's inner parts, shared by the files that carry it out and
// by nothing outside src/check/: its storage, sized at the start, and the
// Checker that walks the tables as tallyweave would and as a person reads
// them. One table and its rows are checked in table_check.cpp, a pupil's
// row against what the report will show in pupil_check.cpp, keys and
// splits over all tables and the report's name in over_all_tables.cpp,
// corrected copies in copies.cpp; check.cpp runs them in order and reads
// the command line.
#ifndef TALLYWEAVE_CHECK_CHECKER_H_
#define TALLYWEAVE_CHECK_CHECKER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "check/check.h"
#include "check/findings.h"
#include "check/fix.h"
#include "check/phrases.h"
#include "check/pupil_reading.h"
#include "check/reading.h"
#include "check/table_rows.h"
#include "check/user_text.h"
#include "merge/key_index.h"
#include "platform/platform.h"
#include "tables/loader.h"
#include "tables/record_store.h"
#include "textio/buffers.h"
#include "textio/line_input.h"

namespace tw::checker_internal {

namespace say = phrases;
using say::Kind;

// Places listed in one finding about several lines.
constexpr std::size_t kListedPlaces = 6;
// Characters without a CP932 form listed for a table.
constexpr std::size_t kListedCharacters = 5;
// Bytes of a header row kept to show the order of its columns.
constexpr std::size_t kHeaderBytes = 160;

// ---------------------------------------------------------------------------
// Storage, sized at the start and never grown.

// What the findings over all tables need of each stored record.
struct RecordFacts {
  std::int32_t line = 0;
  bool pupil = false;  // a pupil's row to a person (and read in the default columns)
  // Who the pupil is to a person, and the name and code exactly as seen.
  std::uint64_t person_key = 0;
  std::uint64_t seen_key = 0;
  bool blank_ends = false;  // blanks or ideographic spaces at the ends made it into the store
  bool quotes = false;      // quotation marks made it into the store
  bool utf8_text = false;   // the name or code is UTF-8 beyond ASCII
};

struct UnencodableCharacter {
  char32_t code_point = 0;
  std::int32_t line = 0;
};

struct TableState {
  FileNameBuffer answer{};  // the name as tallyweave's answer buffer holds it
  std::string_view name;    // the argument, as given
  FileId id;
  bool identified = false;  // `id` is known
  TableSurvey survey;
  TableEncoding encoding = TableEncoding::kCp932;
  ColumnMap columns;
  std::int32_t header_line = 0;
  std::array<char, kHeaderBytes> header{};
  std::size_t header_size = 0;
  bool columns_reported = false;
  bool tabs_reported = false;
  std::int32_t lines = 0;
  std::int32_t passed_over = 0;
  std::int32_t first_utf8_line = 0;  // the first line a person reads otherwise in CP932
  bool utf8_names = false;           // a pupil's name or code comes out garbled
  std::array<UnencodableCharacter, kListedCharacters> unencodable{};
  std::size_t unencodable_count = 0;
  std::int32_t fixable_findings = 0;  // findings a corrected copy of this table mends
  // Pupils whose stored name or code holds what a copy drops (blanks at the
  // ends, quotation marks): alone they may differ from nobody, but once
  // another table is corrected they would.
  std::int32_t invisible_marks = 0;
};

struct CheckState {
  RecordStore store;
  RunCounters counters;
  KeyIndex index;
  std::array<RecordFacts, kStoreCapacity> facts;
  std::array<std::int16_t, kStoreCapacity> key_of;     // key number of each record
  std::array<std::int16_t, kStoreCapacity> by_person;  // records ordered by person key
  std::array<std::int16_t, kStoreCapacity> group_starts;
  // The records of one key, and of one key in one table.
  std::array<std::int16_t, kStoreCapacity> key_records;
  std::array<std::int16_t, kStoreCapacity> table_records;
  std::array<std::int16_t, kStoreCapacity> mixed;
  std::array<TableState, kTableCount> tables;
  TableRows rows;
  TableRow row;
  // A corrected row, and the store in which tallyweave's reading of it is
  // tried without touching the run's.
  std::array<char, kFixedRowBytes> fixed;
  RecordStore trial_store;
  std::array<char, 8192> survey_buffer;
  std::array<char, 8192> copy_buffer;
  std::array<std::array<char, kFileNameLength + 16>, kTableCount> copy_names;
};

// The storage of the check; there is one check at a time.
CheckState& State();

// The console as a source of lines, for the questions the check asks.
class ConsoleSource : public ByteSource {
 public:
  explicit ConsoleSource(Platform& platform) : platform_(platform) {}
  IoResult Fill(std::span<char> buffer) override { return platform_.ReadStandardInput(buffer); }

 private:
  Platform& platform_;
};

// tallyweave's reading of a corrected row: whether it stores the row, and
// what it then shows.
struct FixedReading {
  bool written = false;  // the row can be corrected (every character has a CP932 form)
  LineOutcome outcome = LineOutcome::kPassedOver;
  Differences differences;
};

class Checker {
 public:
  // `cp932_names`: the tables' names are CP932 bytes (else UTF-8).
  Checker(Platform& platform, UserText& out, bool places, bool cp932_names)
      : platform_(platform),
        out_(out),
        places_(places),
        cp932_names_(cp932_names),
        state_(State()) {}

  // With `ask`, asks whether to write corrected copies when there are
  // findings that they mend.
  int Run(std::span<const std::string_view> tables, bool fix, bool ask, CheckSummary* summary);

 private:
  // Opens table `t` as tallyweave does; kNoFile, after saying why, when it
  // cannot be opened.
  FileHandle OpenTable(std::int32_t t);
  bool ReadTable(std::int32_t t);
  bool SurveyTable(std::int32_t t);
  void CheckRow(std::int32_t t, const TableRow& row);
  void CheckPupil(std::int32_t t, const TableRow& row, const RowReading& reading,
                  const TakenLine& taken, std::int32_t record_number);
  void CheckNotPupil(std::int32_t t, const TableRow& row, std::size_t line, const TakenLine& taken,
                     std::int32_t record_number);
  void CheckLineBreak(std::int32_t t, const TableRow& row, std::span<const TakenLine> taken,
                      std::span<const std::int32_t> record_numbers);
  void CheckPassedOver(std::int32_t t, const TableRow& row, const PupilReading& pupil,
                       const FixedReading& fixed);
  void CheckMalformed(std::int32_t t, const TableRow& row, const TakenLine& taken,
                      std::int32_t record_number, const FixedReading& fixed);
  void CheckStored(std::int32_t t, const TableRow& row, const PupilReading& pupil,
                   std::int32_t slot, const FixedReading& fixed);
  void CheckNameAndCode(std::int32_t t, const TableRow& row, const PupilReading& pupil,
                        const ShownRecord& shown, const Differences& differences,
                        const FixedReading& fixed);
  void CheckExamNumber(std::int32_t t, const TableRow& row, const PupilReading& pupil,
                       const ShownRecord& shown, const FixedReading& fixed);
  void CheckScore(std::int32_t t, const TableRow& row, const PupilReading& pupil,
                  const ShownRecord& shown, const FixedReading& fixed);
  FixedReading TryFixed(std::int32_t t, const TableRow& row, const RowReading& reading,
                        const PupilReading& pupil);
  void NoteUnencodable(std::int32_t t, const TableRow& row, const RowReading& reading);
  void RememberHeader(std::int32_t t, const TableRow& row, const RowReading& reading);
  void NoteRecord(std::int32_t t, std::int32_t line, std::int32_t slot, const PupilReading* pupil);
  void FinishTable(std::int32_t t);
  void SayUnencodable(std::int32_t t);

  void CheckKeys();
  void CheckSplits();
  void SayPlaces(std::span<const std::int16_t> records, bool with_causes);
  void CheckReportName();

  bool WriteCopies();
  std::int32_t SameFileEarlier(std::int32_t t);
  bool AskToFix();
  bool WriteCopy(std::int32_t t, std::string_view copy_name);

  // Marks a finding that a corrected copy of table `t` mends.
  bool Fixable(std::int32_t t, bool fixable) {
    if (fixable) ++state_.tables[static_cast<std::size_t>(t - 1)].fixable_findings;
    return fixable;
  }
  TableState& Table(std::int32_t t) { return state_.tables[static_cast<std::size_t>(t - 1)]; }
  Arg TableText(std::int32_t t, std::string_view bytes) {
    return Arg::TableBytes(bytes, Table(t).encoding == TableEncoding::kUtf8);
  }

  Platform& platform_;
  UserText& out_;
  bool places_;
  bool cp932_names_;
  CheckState& state_;
  std::array<std::string_view, kTableCount> names_{};
  Findings* findings_ = nullptr;
  std::int32_t table_count_ = 0;
  std::int32_t stored_ = 0;
  bool run_stops_ = false;
  bool overflow_reported_ = false;
};

}  // namespace tw::checker_internal

#endif  // TALLYWEAVE_CHECK_CHECKER_H_
