// How table bytes and file names reach the user in UTF-8: as characters,
// except those that a terminal would carry out or that would reorder the
// line, and bytes that make no character: named in words in table contents,
// shown as \xNN escapes in file names and in the platform's own words.
#include "check/user_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_person_console.h"
#include "support/fake_platform.h"

namespace tw {
namespace {

using ::tw::testing::FakePlatform;

constexpr Phrase kBracketed{u8"[{0}]", u8"[{0}]"};

// What the user sees of `arg` in UTF-8 output.
std::string ShownInUtf8(const Arg& arg) {
  FakePlatform platform;
  {
    StandardOutputSink sink(platform);
    UserText text(sink, TextEncoding::kUtf8, TextEncoding::kUtf8, /*english=*/true);
    text.Say(kBracketed, {arg});
  }  // written out when it ends
  return platform.console_output();
}

TEST(UserTextTest, ControlCharactersAreNeverWrittenAsTheyAre) {
  struct Case {
    std::string utf8;
    std::string in_table;      // named in words
    std::string in_file_name;  // escaped
  };
  const Case cases[] = {
      {"a\x1b[2Jb\x7f", "a[control character U+001B][2Jb[control character U+007F]",
       "a\\x1B[2Jb\\x7F"},  // C0 and DEL
      // C1: U+009B starts a control sequence, U+009D an operating-system command.
      {"\u009b31m \u009d0;X", "[control character U+009B]31m [control character U+009D]0;X",
       "\\xC2\\x9B31m \\xC2\\x9D0;X"},
      // Bidirectional embeddings and overrides, then isolates.
      {"cod\u202a\u202e.csv", "cod[control character U+202A][control character U+202E].csv",
       "cod\\xE2\\x80\\xAA\\xE2\\x80\\xAE.csv"},
      {"\u2066x\u2069", "[control character U+2066]x[control character U+2069]",
       "\\xE2\\x81\\xA6x\\xE2\\x81\\xA9"},
      // Their neighbours, and Japanese, are shown as they are.
      {"\u00a0\u2029\u202f\u2065\u206a山田", "\u00a0\u2029\u202f\u2065\u206a山田",
       "\u00a0\u2029\u202f\u2065\u206a山田"},
      // A line break typed in a cell, and what a cut leaves of a character.
      {"高橋\n一郎\xE5\xB1",
       "高橋[line break]一郎[the first byte of a cut character, 0xE5]"
       "[byte 0xB1, no character]",
       "高橋\\x0A一郎\\xE5\\xB1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in_file_name);
    EXPECT_EQ(ShownInUtf8(Arg::TableBytes(c.utf8, /*utf8=*/true)), "[" + c.in_table + "]");
    EXPECT_EQ(ShownInUtf8(Arg::FileName(c.utf8)), "[" + c.in_file_name + "]");
    // The platform's own words come as file names do.
    EXPECT_EQ(ShownInUtf8(Arg::SystemText(c.utf8)), "[" + c.in_file_name + "]");
  }
}

}  // namespace
}  // namespace tw
