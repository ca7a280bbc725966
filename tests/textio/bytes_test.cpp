/*
 * Checks two byte-string helpers: a search that answers with a one-based position, which leaves 0
 * free to mean "not found", and a trim that strips trailing spaces while keeping leading and inner
 * ones.
 */
#include "textio/bytes.h"

#include <gtest/gtest.h>

#include <string>

#include "support/padded.h"
#include "textio/buffers.h"

namespace tw {
namespace {

FileNameBuffer Answer(std::string_view text) { return ::tw::testing::Padded<FileNameBuffer>(text); }

TEST(BytesTest, FirstOccurrenceFindsTheFirstDotOfAnAnswer) {
  EXPECT_EQ(FirstOccurrence(View(Answer("")), "."), 0u);
  EXPECT_EQ(FirstOccurrence(View(Answer("kokugo")), "."), 0u);
  EXPECT_EQ(FirstOccurrence(View(Answer("abc.def.csv")), "."), 4u);
  EXPECT_EQ(FirstOccurrence(View(Answer(".csv")), "."), 1u);
  EXPECT_EQ(FirstOccurrence(View(Answer(std::string(127, 'a') + ".")), "."), 128u);
  // The whole pattern must match: the a at position 1 is passed over because b follows it.
  EXPECT_EQ(FirstOccurrence("abcabc", "ca"), 3u);
}

TEST(BytesTest, TrimTrailingBlanksOnlyTrailingBlanksGo) {
  EXPECT_EQ(TrimTrailingBlanks("  a b  "), "  a b");
  EXPECT_EQ(TrimTrailingBlanks("     "), "");
  EXPECT_EQ(TrimTrailingBlanks(""), "");
  EXPECT_EQ(TrimTrailingBlanks("a\t"), "a\t");  // only 0x20 is a blank
}

}  // namespace
}  // namespace tw
