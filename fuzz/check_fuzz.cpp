// The table check against the program itself, on any table bytes.
//
// The first byte of the input chooses how many tables there are (two to
// four); the rest is split into the tables at each pair of NUL bytes. For
// each input:
//   1. The check ends with status 0 or 1 and writes well-formed text: valid
//      UTF-8 when asked for UTF-8, whatever bytes the tables hold.
//   2. When the check says the run goes through, tallyweave on the same
//      tables ends normally, and its report holds the per-table counts, the
//      total, the distinct examinees and the rows that the check predicts.
//   3. When the check says the run stops, tallyweave stops with status 1.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "check/user_text.h"
#include "encoding/cp932_decode.h"
#include "run/run.h"
#include "support/fake_person_console.h"
#include "support/fake_platform.h"
#include "support/report_figures.h"
#include "support/whole_run.h"
#include "textio/units.h"

namespace {

using ::tw::testing::AddTables;
using ::tw::testing::FakePlatform;

class Utf8Platform : public FakePlatform, public tw::testing::FakePersonConsole {
 public:
  Utf8Platform() { user_encoding = tw::TextEncoding::kUtf8; }
};

// Names the broken promise before the fuzzer takes the abort as a finding.
#define Require(condition) \
  ((condition) ? (void)0 : (std::fputs("failed: " #condition "\n", stderr), std::abort()))

bool IsWellFormedUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const tw::Utf8Character character = tw::DecodeUtf8(bytes);
    if (character.code_point == 0 && bytes[0] != '\0') return false;
    bytes.remove_prefix(character.length);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int table_count = 2 + data[0] % 3;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> tables(static_cast<std::size_t>(table_count));
  std::size_t from = 0;
  for (int t = 0; t < table_count; ++t) {
    const std::size_t end =
        t + 1 < table_count ? rest.find(std::string_view("\0\0", 2), from) : std::string_view::npos;
    tables[static_cast<std::size_t>(t)] = std::string(rest.substr(from, end - from));
    from = end == std::string_view::npos ? rest.size() : end + 2;
  }

  FakePlatform program;
  Utf8Platform check;
  const std::vector<std::string_view> names = AddTables(program, tables);
  AddTables(check, tables);
  program.SetConsoleInput(tw::testing::AnswersNaming(names));

  tw::CheckSummary summary;
  const int check_status = tw::RunCheck(check, check, names, &summary);
  Require(check_status == tw::kCheckClean || check_status == tw::kCheckFindings);
  Require(IsWellFormedUtf8(check.user_text));
  Require(check.console_output().empty());

  const int status = tw::RunTallyWeave(program);
  if (summary.run_stops) {
    Require(status == tw::kExitInputError);
    return 0;
  }
  Require(status == tw::kExitNormal);
  const tw::testing::ReportFigures report =
      tw::testing::ReadReportFigures(program.file("a.TBL.csv").bytes);
  Require(report.counts.size() == static_cast<std::size_t>(table_count));
  for (int t = 0; t < table_count; ++t) {
    Require(report.counts[static_cast<std::size_t>(t)] ==
            summary.records[static_cast<std::size_t>(t)]);
  }
  Require(report.total == summary.total);
  Require(report.distinct == summary.examinees);
  Require(report.rows == summary.examinees);
  return 0;
}
