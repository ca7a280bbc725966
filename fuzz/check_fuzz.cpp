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
#include "run/run.h"
#include "support/fake_platform.h"
#include "support/sjis.h"
#include "textio/units.h"

namespace {

using ::tw::testing::FakePlatform;

class Utf8Platform : public FakePlatform {
 public:
  std::string text;
  tw::TextEncoding UserTextEncoding() override { return tw::TextEncoding::kUtf8; }
  void WriteUserText(std::string_view bytes) override { text.append(bytes); }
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

// The figure after `marker` on each line before the merged table that
// holds it, in order. The rows are left out: they hold table bytes, which
// may look like anything.
std::vector<int> FiguresAfter(const std::string& whole_report, const std::string& marker) {
  const std::string report =
      whole_report.substr(0, whole_report.find(tw::testing::Sjis("NO,氏名,")));
  std::vector<int> figures;
  for (std::size_t at = report.find(marker); at != std::string::npos;
       at = report.find(marker, at + 1)) {
    figures.push_back(std::atoi(report.c_str() + at + marker.size()));
  }
  return figures;
}

int RowsOf(const std::string& report) {
  const std::size_t header = report.find(tw::testing::Sjis("NO,氏名,"));
  if (header == std::string::npos) return -1;
  int rows = -1;  // the header line's own line end
  for (std::size_t at = report.find("\r\n", header); at != std::string::npos;
       at = report.find("\r\n", at + 2)) {
    ++rows;
  }
  return rows;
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

  const char* const names[] = {"a.csv", "b.csv", "c.csv", "d.csv"};
  FakePlatform program;
  Utf8Platform check;
  std::string answers;
  std::vector<std::string_view> arguments;
  for (int t = 0; t < table_count; ++t) {
    program.AddFile(names[t], tables[static_cast<std::size_t>(t)]);
    check.AddFile(names[t], tables[static_cast<std::size_t>(t)]);
    answers += std::string(names[t]) + "\n";
    arguments.push_back(names[t]);
  }
  program.SetConsoleInput(answers + "\n\n\n\n");

  tw::CheckSummary summary;
  const int check_status = tw::RunCheck(check, arguments, &summary);
  Require(check_status == tw::kCheckClean || check_status == tw::kCheckFindings);
  Require(IsWellFormedUtf8(check.text));
  Require(check.console_output().empty());

  const int status = tw::RunTallyWeave(program);
  if (summary.run_stops) {
    Require(status == tw::kExitInputError);
    return 0;
  }
  Require(status == tw::kExitNormal);
  const std::string& report = program.file("a.TBL.csv").bytes;
  const std::vector<int> counts = FiguresAfter(report, tw::testing::Sjis(" 受験者："));
  Require(counts.size() == static_cast<std::size_t>(table_count));
  for (int t = 0; t < table_count; ++t) {
    Require(counts[static_cast<std::size_t>(t)] == summary.records[static_cast<std::size_t>(t)]);
  }
  Require(FiguresAfter(report, tw::testing::Sjis("受験者総数：")) ==
          std::vector<int>{summary.total});
  Require(FiguresAfter(report, tw::testing::Sjis("真の受験者数：")) ==
          std::vector<int>{summary.examinees});
  Require(RowsOf(report) == summary.examinees);
  return 0;
}
