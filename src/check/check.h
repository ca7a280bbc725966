// tallyweave-check: reads the tables that would be given to tallyweave, with
// the very line reader and loader rules the program uses, and says every
// place where the report will not show what a file seems to say.
//
//   tallyweave-check [--english] [--encoding=utf8|cp932] A.csv [B.csv [C.csv [D.csv]]]
//   tallyweave-check --help | --version
//
// Output is text for a person, in Japanese (English with --english), in
// the encoding the platform says the user's console shows unless
// --encoding names one. Exit status: 0 when nothing changes the report, 1
// when there are findings, 2 when the arguments are wrong or a table
// cannot be read. Storage is fixed: one record store, one key index and a
// few buffers, allocated statically, whatever the tables hold.
#ifndef TALLYWEAVE_CHECK_CHECK_H_
#define TALLYWEAVE_CHECK_CHECK_H_

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "tables/record_store.h"
#include "textio/platform.h"

namespace tw {

inline constexpr int kCheckClean = 0;
inline constexpr int kCheckFindings = 1;
inline constexpr int kCheckCannotRun = 2;

// What the check predicts for the run over the same tables.
struct CheckSummary {
  std::int32_t table_count = 0;
  std::array<std::int32_t, kTableCount> lines{};        // lines of each table
  std::array<std::int32_t, kTableCount> records{};      // records the loader stores
  std::array<std::int32_t, kTableCount> passed_over{};  // lines it passes over
  std::int32_t total = 0;                               // records over all tables
  std::int32_t examinees = 0;  // distinct examinees: the rows of the merged table
  bool run_stops = false;      // the run ends before the report is complete
  std::int32_t findings = 0;
};

// `arguments` without the program's name. Returns the exit status; fills
// `summary` when given and the tables could be read.
int RunCheck(Platform& platform, std::span<const std::string_view> arguments,
             CheckSummary* summary = nullptr);

}  // namespace tw

#endif  // TALLYWEAVE_CHECK_CHECK_H_
