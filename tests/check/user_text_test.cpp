// How table bytes and file names reach the user in UTF-8: as characters,
// except those that a terminal would carry out or that would reorder the
// line, whose bytes are shown as \xNN escapes.
#include "check/user_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_platform.h"

namespace tw {
namespace {

using ::tw::testing::FakePlatform;

constexpr Phrase kBracketed{u8"[{0}]", u8"[{0}]"};

// What the user sees of `arg` in UTF-8 output.
std::string ShownInUtf8(const Arg& arg) {
  FakePlatform platform;
  {
    UserText text(platform, TextEncoding::kUtf8, TextEncoding::kUtf8, /*english=*/true,
                  /*as_bytes=*/true);
    text.Say(kBracketed, {arg});
  }  // written out when it ends
  return platform.console_output();
}

TEST(UserTextTest, ControlCharactersAreShownEscapedInTablesAndFileNames) {
  struct Case {
    std::string utf8;
    std::string shown;
  };
  const Case cases[] = {
      {"a\x1b[2Jb\x7f", "a\\x1B[2Jb\\x7F"},  // C0 and DEL
      // C1: U+009B starts a control sequence, U+009D an operating-system command.
      {"\u0080 \u009b31m \u009d0;X\u009f", "\\xC2\\x80 \\xC2\\x9B31m \\xC2\\x9D0;X\\xC2\\x9F"},
      // Bidirectional embeddings and overrides, then isolates.
      {"cod\u202a\u202e.csv", "cod\\xE2\\x80\\xAA\\xE2\\x80\\xAE.csv"},
      {"\u2066x\u2069", "\\xE2\\x81\\xA6x\\xE2\\x81\\xA9"},
      // Their neighbours, and Japanese, are shown as they are.
      {"\u00a0\u2029\u202f\u2065\u206a山田", "\u00a0\u2029\u202f\u2065\u206a山田"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(ShownInUtf8(Arg::TableBytes(c.utf8, /*utf8=*/true)), "[" + c.shown + "]");
    EXPECT_EQ(ShownInUtf8(Arg::FileName(c.utf8)), "[" + c.shown + "]");
  }
}

}  // namespace
}  // namespace tw
