// The report's name, formed from table A's answer.
#include "run/report_name.h"

#include <gtest/gtest.h>

#include <string>

#include "support/padded.h"
#include "textio/bytes.h"

namespace tw {
namespace {

// Finds the first dot and hands its position to ReportNameOf, which does not search for it here.
// The result is copied into a string that outlives the local buffer.
std::string DerivedName(const std::string& text) {
  const FileNameBuffer answer = ::tw::testing::Padded<FileNameBuffer>(text);
  return std::string(ReportNameOf(answer, FirstOccurrence(View(answer), ".")).view());
}

// In "../up/score.csv" the first dot is the first byte, so nothing is kept before ".TBL.csv".
TEST(ReportNameTest, KeepsEverythingUpToTheFirstDot) {
  const struct {
    std::string answer;
    std::string name;
  } cases[] = {
      {"score.csv", "score.TBL.csv"},
      {"kokugo.2015.csv", "kokugo.TBL.csv"},
      {"data.", "data.TBL.csv"},
      {"a.b.c", "a.TBL.csv"},
      {"../up/score.csv", ".TBL.csv"},  // a leading dot of a relative path
      {"dir/score.csv", "dir/score.TBL.csv"},
      {"  lead.csv", "  lead.TBL.csv"},
      {"a.TBL.csv", "a.TBL.csv"},
  };
  for (const auto& c : cases) EXPECT_EQ(DerivedName(c.answer), c.name) << c.answer;
}

TEST(ReportNameTest, ADotNearTheEndOfALongAnswerStillGivesTheWholeName) {
  // The suffix ".TBL.csv" adds 8 bytes to a stem of dot_position - 1, giving names of 128, 129 and
  // 135 bytes.
  for (std::size_t dot_position : {121, 122, 128}) {
    const std::string stem(dot_position - 1, 'n');
    const std::string answer = (stem + ".csvxxxxxxxxxx").substr(0, kFileNameLength);
    EXPECT_EQ(DerivedName(answer), stem + ".TBL.csv") << dot_position;
  }
}

}  // namespace
}  // namespace tw
