// Checks the run-time CP932 decoder against glibc's iconv, a converter that
// shares no code or data with the generated table, over every single byte
// and every lead and trail byte pair. Where there is no iconv (Windows),
// only the tests that need none are built.
#include "encoding/cp932_decode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#if __has_include(<iconv.h>)
#include <iconv.h>
#endif

namespace tw {
namespace {

TEST(Cp932DecodeTest, AsciiKatakanaAndKanji) {
  EXPECT_EQ(DecodeCp932("A").code_point, U'A');
  EXPECT_EQ(DecodeCp932("\x5C").code_point, U'\\');      // CP932 reads 0x5C as a backslash
  EXPECT_EQ(DecodeCp932("\xB1").code_point, U'\uFF71');  // half-width katakana a
  const Cp932Character yama = DecodeCp932("\x8E\x52");
  EXPECT_EQ(yama.code_point, U'\u5C71');
  EXPECT_EQ(yama.length, 2u);
}

TEST(Cp932DecodeTest, BrokenPairsAreNoCharacters) {
  // A lead byte at the end, or before a byte that cannot follow it, stands
  // alone; a pair that names nothing is taken whole.
  EXPECT_EQ(DecodeCp932("\x88").code_point, 0u);
  EXPECT_EQ(DecodeCp932("\x88").length, 1u);
  EXPECT_EQ(DecodeCp932(std::string_view("\x88\x20", 2)).length, 1u);
  EXPECT_EQ(DecodeCp932("\x85\x40").code_point, 0u);
  EXPECT_EQ(DecodeCp932("\x85\x40").length, 2u);
}

TEST(Cp932DecodeTest, Utf8Encoding) {
  char out[4];
  EXPECT_EQ(std::string(out, EncodeUtf8(U'A', out)), "A");
  EXPECT_EQ(std::string(out, EncodeUtf8(U'\u00E9', out)), "\xC3\xA9");
  EXPECT_EQ(std::string(out, EncodeUtf8(U'\u5C71', out)), "\xE5\xB1\xB1");
}

#if __has_include(<iconv.h>)

// The code point iconv gives for `bytes` as one CP932 character; 0 when it
// rejects them or makes more or less than one character of them.
char32_t IconvDecode(iconv_t handle, std::string bytes) {
  char32_t out[2] = {};
  char* in_ptr = bytes.data();
  std::size_t in_left = bytes.size();
  char* out_ptr = reinterpret_cast<char*>(out);
  std::size_t out_left = sizeof out;
  iconv(handle, nullptr, nullptr, nullptr, nullptr);
  if (iconv(handle, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1) ||
      in_left != 0 || sizeof out - out_left != sizeof(char32_t)) {
    return 0;
  }
  return out[0];
}

TEST(Cp932DecodeTest, AgreesWithIconvOnEveryCode) {
  const iconv_t handle = iconv_open("UTF-32LE", "CP932");
  ASSERT_NE(handle, reinterpret_cast<iconv_t>(-1));
  int compared = 0;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    if (IsCp932LeadByte(static_cast<unsigned char>(byte))) continue;
    const std::string bytes(1, static_cast<char>(byte));
    EXPECT_EQ(DecodeCp932(bytes).code_point, IconvDecode(handle, bytes)) << std::hex << byte;
    ++compared;
  }
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsCp932LeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      EXPECT_EQ(DecodeCp932(bytes).code_point, IconvDecode(handle, bytes))
          << std::hex << lead << " " << trail;
      ++compared;
    }
  }
  iconv_close(handle);
  EXPECT_EQ(compared, 128 - 60 + 60 * 188);
}

#endif

}  // namespace
}  // namespace tw
