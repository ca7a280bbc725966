// tallyweave-check: reads the tables that would be given to tallyweave twice,
// once with the very line reader and loader rules the program uses and
// once as a person reads them (check/reading.h, check/columns.h), and says
// every place where the report will show something other than what a person
// reads in the tables, and nothing elsewhere: a finding names the place,
// what the report will show and what to change. How a table was saved
// (check/table_format.h) is one finding; the rest is judged on the table as
// it will be once saved as the check advises (check/as_csv.h), so that
// following the advice changes nothing else the check says.
//
//   tallyweave-check [--english] [--encoding=utf8|cp932] [--fix]
//                    [--places|--json] A.csv [B.csv [C.csv [D.csv]]]
//   tallyweave-check --help | --version
//
// Findings are values (check/finding.h) of the kinds in check/kinds.h,
// gathered by cause (check/findings.h) and written by one writer per
// audience (check/report_writers.h): text for a person, in Japanese
// (English with --english), in the encoding the person's console shows
// (PersonConsole) unless --encoding names one; with --places one line per
// place for scripts; with --json one document of data for front ends. --fix
// writes, beside each table that has findings that need no judgement, a
// corrected copy (check/fix.h) named after it (check/names.h), never over an
// existing file, and says the names to answer tallyweave with. In a console
// window of its own the check asks whether to write them.
//
// Exit status: 0 when nothing changes the report, 1 when there are
// findings, 2 when the arguments are wrong, a table cannot be read or a
// copy cannot be written. Storage is fixed: one record store, one key index
// and a few buffers, allocated statically, whatever the tables hold.
#ifndef TALLYWEAVE_CHECK_CHECK_H_
#define TALLYWEAVE_CHECK_CHECK_H_

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/person_console.h"
#include "platform/platform.h"
#include "tables/record_store.h"

namespace tw {

inline constexpr int kCheckClean = 0;
inline constexpr int kCheckFindings = 1;
inline constexpr int kCheckCannotRun = 2;

// What the check predicts for the run over the same tables.
struct CheckSummary {
  std::int32_t table_count = 0;
  std::array<std::int32_t, kTableCount> lines{};        // lines of each table, as a person counts
  std::array<std::int32_t, kTableCount> records{};      // records the loader stores
  std::array<std::int32_t, kTableCount> passed_over{};  // lines a person sees passed over
  std::int32_t total = 0;                               // records over all tables
  std::int32_t examinees = 0;  // distinct examinees: the rows of the merged table
  bool run_stops = false;      // the run ends before the report is complete
  std::int32_t findings = 0;
  std::int32_t fixable = 0;  // findings that a corrected copy mends
};

// `arguments` without the program's name. Returns the exit status; fills
// `summary` when given and the tables could be read.
// `platform` is the machine, `person` the one at its console.
int RunCheck(Platform& platform, PersonConsole& person, std::span<const std::string_view> arguments,
             CheckSummary* summary = nullptr);

}  // namespace tw

#endif  // TALLYWEAVE_CHECK_CHECK_H_
