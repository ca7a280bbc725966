// What one check found out, as data: the tables as read, the findings,
// the report's name, what tallyweave will do, and the corrected copies.
// The check's passes fill it; the writers (check/report_writers.h) show it,
// each to its own audience, and read nothing else.
#ifndef TALLYWEAVE_CHECK_OUTCOME_H_
#define TALLYWEAVE_CHECK_OUTCOME_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check/finding.h"
#include "check/findings.h"
#include "tables/record_store.h"

namespace tw {

// How a table was saved, as far as it changes how it is read.
enum class TableFormat : std::uint8_t {
  kCsv,      // text in Shift_JIS (CP932): what tallyweave reads
  kUtf8,     // text in UTF-8, with or without a byte order mark
  kUtf16Le,  // text in UTF-16, little-endian (a spreadsheet's "Unicode text")
  kUtf16Be,  // text in UTF-16, big-endian
  kXlsx,     // a workbook: a zip file (Excel's .xlsx)
  kOds,      // a workbook: a zip file (an OpenDocument spreadsheet)
  kZip,      // another zip file
  kXls,      // a workbook of the older Excel format (an OLE2 compound file)
};

// The format's id for scripts and front ends.
std::string_view FormatId(TableFormat format);
// The format is a workbook or another file that holds no text lines.
constexpr bool IsBinary(TableFormat format) { return format >= TableFormat::kXlsx; }

struct TableOutcome {
  std::string_view name;  // as given
  TableFormat format = TableFormat::kCsv;
  bool separated_by_tabs = false;
  bool read = false;  // read to its end, so the counts below are known
  // As tallyweave reads the table once saved as a CSV in Shift_JIS: the
  // lines a person counts, the records stored, the lines passed over.
  std::int32_t lines = 0;
  std::int32_t records = 0;
  std::int32_t passed_over = 0;
};

// Where tallyweave stops before the report is complete.
enum class StopPhase : std::uint8_t {
  kNone,
  kBeforeTables,  // table A's name leads to no report
  kOpening,       // it cannot open a table (`table`)
  kReading,       // at line `line` of table `table`
  kMerging,       // while merging: more than four records of one examinee
};

struct StopPoint {
  StopPhase phase = StopPhase::kNone;
  std::int32_t table = 0;
  std::int32_t line = 0;
};

// The report's name, as tallyweave will form it from table A's answer.
struct ReportNameOutcome {
  bool formed = false;         // table A's answer has a dot
  std::string_view name;       // whole, folders included
  std::size_t file_start = 0;  // where the file's own name begins in it
  bool odd = false;            // formed from a dot that is no extension's
  bool hidden = false;         // the name begins with a dot
  bool replaces = false;       // a file of that name exists and is no table
  std::int32_t is_table = 0;   // the table whose file it is; 0 for none
};

// The corrected copies, once written.
struct CopiesOutcome {
  static constexpr std::size_t kMaxNotes = 2 * kTableCount + 2;

  bool asked = false;    // copies were asked for (--fix, or a yes to the question)
  bool written = false;  // every copy asked for was written
  bool failed = false;   // a copy could not be written
  std::array<std::string_view, kTableCount> copy{};    // written copies, by table
  std::array<std::string_view, kTableCount> answer{};  // what to answer tallyweave with
  std::array<Message, kMaxNotes> notes{};              // what a person is told
  std::size_t note_count = 0;
  bool judgement_left = false;  // findings remain that a copy does not mend

  void Note(const Message& message) {
    if (note_count < notes.size()) notes[note_count++] = message;
  }
};

struct CheckOutcome {
  std::int32_t table_count = 0;
  std::array<TableOutcome, kTableCount> tables{};
  // Why the check could not go on (a table that cannot be read), and the
  // table it was: findings and totals are then incomplete.
  Message problem;
  std::int32_t problem_table = 0;

  const Findings* findings = nullptr;
  ReportNameOutcome report;
  // Over all tables saved as CSVs: records, and distinct examinees.
  std::int32_t records = 0;
  std::int32_t examinees = 0;
  // The rows of the report tallyweave writes from the tables as they are,
  // when it goes to its end; -1 when it stops.
  std::int32_t report_rows = -1;
  // What tallyweave stores of each table as it is, and of all.
  std::array<std::int32_t, kTableCount> records_as_is{};
  std::int32_t total_as_is = 0;
  std::int32_t examinees_as_is = 0;
  StopPoint stop;  // what the run will do with the tables as they are
  CopiesOutcome copies;

  bool complete() const { return problem.empty(); }
  bool run_stops() const { return stop.phase != StopPhase::kNone; }
};

}  // namespace tw

#endif  // TALLYWEAVE_CHECK_OUTCOME_H_
