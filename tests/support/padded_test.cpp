/*
 * Checks BlankFilledEqual on a table of string pairs, with the shorter string on either side.
 */
#include "support/padded.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tw::testing {
namespace {

TEST(PaddedTest, BlankFilledEqualShorterStringCountsAsBlankFilled) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  // Only blanks may make up the difference in length: a tab or letter there fails, as does a
  // leading blank.
  const Case cases[] = {
      {"abc", "abc", true},   {"abc", "abc   ", true},  {"abc   ", "abc", true},
      {"abc", "abd", false},  {"abc", "abc  x", false}, {"ab", "abc", false},
      {"", "   ", true},      {"", "", true},           {"abc", "abc\t", false},
      {" abc", "abc", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlankFilledEqual(c.a, c.b), c.equal) << '"' << c.a << "\" \"" << c.b << '"';
  }
}

}  // namespace
}  // namespace tw::testing
