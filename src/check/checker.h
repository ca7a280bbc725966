// The table check's inner parts, shared by the files that carry it out and
// by nothing outside src/check/: its storage, sized at the start, and its
// passes. Each pass takes what it reads and what it fills as arguments:
//
//   ReadTable        one table: how it was saved (table_format.h), its
//                    columns (columns.h), and each of its rows against what
//                    the report will show (table_check.cpp, pupil_check.cpp)
//   CheckOverAll     keys over all tables: pupils made one or kept apart,
//                    more than four records (over_all_tables.cpp)
//   CheckReportName  the report's name (report_name_check.cpp)
//   WriteCopies      corrected copies (copies.cpp)
//
// check.cpp reads the command line, runs them in this order and hands the
// outcome to the writers.
#ifndef TALLYWEAVE_CHECK_CHECKER_H_
#define TALLYWEAVE_CHECK_CHECKER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "check/as_csv.h"
#include "check/columns.h"
#include "check/finding.h"
#include "check/findings.h"
#include "check/fix.h"
#include "check/outcome.h"
#include "check/phrases.h"
#include "check/reading.h"
#include "check/table_format.h"
#include "check/table_rows.h"
#include "merge/key_index.h"
#include "platform/platform.h"
#include "run/report_name.h"
#include "tables/loader.h"
#include "tables/record_store.h"
#include "textio/buffers.h"
#include "textio/line_input.h"

namespace tw::checker_internal {

namespace say = phrases;

// What the findings over all tables need of each stored record.
struct RecordFacts {
  std::int32_t line = 0;
  bool pupil = false;  // a pupil's row to a person (read in tallyweave's columns)
  // Who the pupil is to a person, and the name and code exactly as seen.
  std::uint64_t person_key = 0;
  std::uint64_t seen_key = 0;
  bool blank_ends = false;  // blanks or ideographic spaces at the ends made it into the store
  bool quotes = false;      // quotation marks made it into the store
  // The record tallyweave stores of the same line of the table as it is,
  // where the table reads otherwise once saved as a CSV; -1 when none.
  std::int32_t as_is = -1;
  // The line reads otherwise as it is than once saved as a CSV (its
  // columns as they stand); in a UTF-8 table, it reads otherwise in the
  // table's encoding than in Shift_JIS, all else mended; a finding names it
  // for a reason of its own.
  bool saved_otherwise = false;
  bool encoded_otherwise = false;
  bool has_finding = false;
};

struct TableState {
  FileNameBuffer answer{};  // the name as tallyweave's answer buffer holds it
  std::string_view name;    // the argument, as given
  FileId id;
  bool identified = false;  // `id` is known
  SurveyedFormat format;
  TableColumns columns;
  UnencodableCharacters unencodable;
  // Lines tallyweave reads otherwise in the table as it is than once it is
  // saved as a CSV in Shift_JIS, and that have no finding of their own; the
  // first of them. (Stored lines are counted over all tables.) Of a UTF-8
  // table, the lines its encoding alone makes read otherwise, likewise.
  std::int32_t format_lines = 0;
  std::int32_t first_format_line = 0;
  std::int32_t encoding_lines = 0;
  std::int32_t first_encoding_line = 0;
  std::int32_t first_stop_as_is = 0;  // the first line that stops tallyweave, as it is
  std::int32_t first_saved_stop = 0;  // ... and that reads otherwise saved again
  // Pupils whose stored name or code holds what a copy drops (blanks at the
  // ends, quotation marks): alone they may differ from nobody, but once
  // another table is corrected they would.
  std::int32_t invisible_marks = 0;
  std::array<char, kFileNameLength + 16> copy_name{};
};

// tallyweave on the tables as they are: what it stores and where it stops.
struct Simulation {
  RecordStore store;
  RunCounters counters;
  StopPoint stop;
  bool overflowed = false;  // a line found the store full
};

struct CheckState {
  // The tables read as tallyweave reads them once saved as CSVs, which the
  // findings compare with a person's reading.
  RecordStore store;
  RunCounters counters;
  Simulation as_is;
  KeyIndex index;
  std::array<RecordFacts, kStoreCapacity> facts;
  std::array<std::int16_t, kStoreCapacity> key_of;     // key number of each record
  std::array<std::int16_t, kStoreCapacity> by_person;  // records ordered by person key
  std::array<std::int16_t, kStoreCapacity> group_starts;
  // The records of one key, and of one key in one table.
  std::array<std::int16_t, kStoreCapacity> key_records;
  std::array<std::int16_t, kStoreCapacity> table_records;
  std::array<std::int16_t, kStoreCapacity> mixed;
  std::array<Place, kStoreCapacity> places;
  std::array<TableState, kTableCount> tables;
  Findings findings;
  bool overflow_reported = false;
  TableRows rows;
  TableRow row;
  // A row with its columns in tallyweave's order, as a copy will hold it.
  TableRow reordered;
  std::array<char, kFixedRowBytes> reordered_text;
  AsCsvSource as_csv;
  // How the Shift_JIS tables write characters of two codes, for the tables
  // converted to Shift_JIS.
  CodeChoices choices;
  // A table's lines as they are, read beside its rows.
  std::array<char, 8192> raw_buffer;
  // A corrected row, and the store in which tallyweave's reading of it is
  // tried without touching the run's.
  std::array<char, kFixedRowBytes> fixed;
  RecordStore trial_store;
  std::array<char, 8192> read_buffer;
  std::array<char, 8192> copy_buffer;
  ReportName report_name;
  // A copy's name while it is written.
  std::array<char, kFileNameLength + 32> partial_name;
};

// The storage of the check; there is one check at a time.
CheckState& State();

inline TableState& TableOf(CheckState& state, std::int32_t t) {
  return state.tables[static_cast<std::size_t>(t - 1)];
}
inline TableOutcome& TableOf(CheckOutcome& outcome, std::int32_t t) {
  return outcome.tables[static_cast<std::size_t>(t - 1)];
}

// Opens table `t` as tallyweave does: the answer without its trailing
// blanks. On a refusal, says why in `outcome` and gives kNoFile.
FileHandle OpenTable(Platform& platform, const TableState& table, std::int32_t t,
                     CheckOutcome& outcome);

// Reads table `t` whole for how it was saved; false when it cannot be read
// (`outcome` then says why). Every table is surveyed before any is read.
bool SurveyTable(Platform& platform, CheckState& state, CheckOutcome& outcome, std::int32_t t);

// Reads table `t` into `state` and its findings; false when it cannot be
// read (`outcome` then says why).
bool ReadTable(Platform& platform, CheckState& state, CheckOutcome& outcome, std::int32_t t);

// The findings over all tables and what tallyweave does with its store.
void CheckOverAll(CheckState& state, CheckOutcome& outcome);

// The findings of how each table was saved, where that alone makes a line
// read otherwise: after every other finding.
void ReportFormats(CheckState& state, const CheckOutcome& outcome);

// The report's name as tallyweave forms it; `cp932_names`: the tables'
// names are CP932 bytes (else UTF-8).
void CheckReportName(Platform& platform, CheckState& state, CheckOutcome& outcome,
                     bool cp932_names);

// Writes the corrected copies that the findings ask for.
void WriteCopies(Platform& platform, CheckState& state, CheckOutcome& outcome, bool cp932_names);

}  // namespace tw::checker_internal

#endif  // TALLYWEAVE_CHECK_CHECKER_H_
