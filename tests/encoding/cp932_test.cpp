// Checks the compile-time UTF-8 -> CP932 converter against glibc's iconv,
// a converter that shares no code or data with the generated table. Where
// there is no iconv (Windows), only the tests that need none are built.

#include "encoding/cp932.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#if __has_include(<iconv.h>)
#include <iconv.h>
#endif

#include "support/cp932_text.h"

namespace tw {
namespace {

using cp932_internal::Fault;
using cp932_internal::kUnicodeToCp932;
using ::tw::testing::Cp932Text;

TEST(Cp932TableTest, IsStrictlyAscendingAboveAscii) {
  // The binary search depends on it.
  ASSERT_GE(kUnicodeToCp932[0] >> 16, 0x80u);
  for (std::size_t i = 1; i < std::size(kUnicodeToCp932); ++i) {
    ASSERT_LT(kUnicodeToCp932[i - 1] >> 16, kUnicodeToCp932[i] >> 16) << "entry " << i;
  }
}

#if __has_include(<iconv.h>)

// Converts with iconv(3); nullopt where iconv rejects the input.
class IconvCp932 {
 public:
  IconvCp932() : handle_(iconv_open("CP932", "UTF-8")) {}
  ~IconvCp932() {
    if (ok()) iconv_close(handle_);
  }
  IconvCp932(const IconvCp932&) = delete;
  IconvCp932& operator=(const IconvCp932&) = delete;

  bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  std::optional<std::string> Convert(std::u8string_view utf8) {
    std::string in(utf8.begin(), utf8.end());
    std::string out(in.size() * 2 + 8, '\0');
    char* in_ptr = in.data();
    char* out_ptr = out.data();
    std::size_t in_left = in.size();
    std::size_t out_left = out.size();
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(handle_, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
      return std::nullopt;
    }
    out.resize(out.size() - out_left);
    return out;
  }

 private:
  iconv_t handle_;
};

std::u8string EncodeUtf8(char32_t c) {
  std::u8string s;
  if (c < 0x800) {
    s += static_cast<char8_t>(0xC0 | (c >> 6));
  } else {
    if (c < 0x10000) {
      s += static_cast<char8_t>(0xE0 | (c >> 12));
    } else {
      s += static_cast<char8_t>(0xF0 | (c >> 18));
      s += static_cast<char8_t>(0x80 | ((c >> 12) & 0x3F));
    }
    s += static_cast<char8_t>(0x80 | ((c >> 6) & 0x3F));
  }
  s += static_cast<char8_t>(0x80 | (c & 0x3F));
  return s;
}

// Our result for a single character: its bytes, or nullopt if rejected.
std::optional<std::string> ConvertOne(char32_t c) {
  const std::u8string utf8 = EncodeUtf8(c);
  char out[4];
  const cp932_internal::Conversion result = cp932_internal::Convert(utf8, out);
  if (result.fault != Fault::kNone) return std::nullopt;
  return std::string(out, result.size);
}

std::string Hex(const std::optional<std::string>& bytes) {
  if (!bytes) return "rejected";
  std::string hex;
  for (const char b : *bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto u = static_cast<unsigned char>(b);
    hex += kDigits[u >> 4];
    hex += kDigits[u & 0xF];
    hex += ' ';
  }
  return hex;
}

// Code points where glibc's CP932 accepts what the table deliberately leaves
// out: glibc maps U+00A5 to 0x5C and U+203E to 0x7E (backslash and tilde in
// every other reading of those bytes) and U+2014 one way to 81 5C, and it
// silently drops the tag characters U+E0000..U+E007F. (The other way round,
// the generator leaves out U+0080 and U+F8F0..U+F8F3, which only Python maps;
// both sides reject those here.)
bool IsAcceptedOnlyByGlibc(char32_t c) {
  return c == 0x00A5 || c == 0x203E || c == 0x2014 || (c >= 0xE0000 && c <= 0xE007F);
}

// Every table entry yields iconv's bytes, and every other code point is
// rejected by both converters, apart from the disputes listed above.
TEST(Cp932TableTest, AgreesWithIconvOnEveryCodePoint) {
  IconvCp932 iconv_cp932;
  ASSERT_TRUE(iconv_cp932.ok()) << "iconv has no CP932 converter";
  int mismatches = 0;
  for (char32_t c = 0x80; c <= 0x10FFFF && mismatches < 20; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::optional<std::string> ours = ConvertOne(c);
    const std::optional<std::string> theirs = iconv_cp932.Convert(EncodeUtf8(c));
    if (IsAcceptedOnlyByGlibc(c)) {
      EXPECT_FALSE(ours.has_value()) << std::hex << "U+" << static_cast<std::uint32_t>(c);
      continue;
    }
    if (ours != theirs) {
      ++mismatches;
      ADD_FAILURE() << std::hex << "U+" << static_cast<std::uint32_t>(c) << ": table " << Hex(ours)
                    << ", iconv " << Hex(theirs);
    }
  }
}

// A NUL-terminated UTF-8 literal as a template argument, so that one literal
// gives both the compile-time conversion and iconv's input.
template <std::size_t N>
struct Utf8Literal {
  consteval Utf8Literal(const char8_t (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) chars[i] = s[i];
  }
  char8_t chars[N] = {};
};

template <Utf8Literal kSource>
inline constexpr Cp932Text kConverted(kSource.chars);

struct TextCase {
  std::u8string_view utf8;
  std::string_view cp932;
};

template <Utf8Literal kSource>
constexpr TextCase Case() {
  return {std::u8string_view(kSource.chars), kConverted<kSource>.view()};
}

constexpr TextCase kProgramTexts[] = {
    Case<u8"A, B, C, D 最大４つの成績を統合します [ 151127 ]">(),
    Case<u8"□ 得点 0 は、欠席または 0点のどちらか分かりません。">(),
    Case<u8"よければリターンしてください・・・・・">(),
    Case<u8"　　受験者総数：">(),
    Case<u8" Oh No> データファイル名に拡張子を示すドット\".\"が含まれていません！">(),
    Case<u8"(２つ以上志願しても１名と数える)">(),
    Case<u8">> ERROR 受験回数: ">(),
    Case<u8"NO,氏名,個別記号,A番号,A点,B番号,B点,C番号,C点,D番号,D点,試験回数">(),
    Case<u8"◆ 統合には氏名と個別記号をindexに用います。受験番号は用いません。">(),
    Case<u8" データ形式は次のようにして下さい．">(),
    Case<u8"> A-B-C-D マージテーブル： ">(),
    Case<u8"    20119,山田太郎,1986.12.2, 282.0">(),
    Case<u8"ｼﾞｭｹﾝｼｬ ﾃﾞｰﾀ｡ｦﾟ">(),  // half-width katakana, one byte each
    Case<u8"">(),
};

TEST(Cp932TextTest, ProgramTextsMatchIconv) {
  IconvCp932 iconv_cp932;
  ASSERT_TRUE(iconv_cp932.ok()) << "iconv has no CP932 converter";
  for (const TextCase& text : kProgramTexts) {
    SCOPED_TRACE(std::string(text.utf8.begin(), text.utf8.end()));
    const std::optional<std::string> expected = iconv_cp932.Convert(text.utf8);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(Hex(std::string(text.cp932)), Hex(expected));
  }
}

#endif  // __has_include(<iconv.h>)

// Byte values fixed by the program's output format, checked while compiling.
constexpr Cp932Text kTotalLabel(u8"　　受験者総数：");
static_assert(kTotalLabel.view() ==
              "\x81\x40\x81\x40\x8E\xF3\x8C\xB1\x8E\xD2\x91\x8D\x90\x94\x81\x46");
static_assert(Cp932Text(u8"□").view() == "\x81\xA0");
static_assert(Cp932Text(u8"ｱ\\~").view() == "\xB1\x5C\x7E");

// Usable as a template argument.
template <Cp932Text kText>
constexpr std::size_t kLength = kText.view().size();
static_assert(kLength<u8"真の受験者数："> == 14);

struct FaultCase {
  const char* name;
  std::u8string_view utf8;
  Fault fault;
};

TEST(Utf8ToCp932Test, ClassifiesFaults) {
  const FaultCase kCases[] = {
      {"ascii with nul and del", std::u8string_view(u8"a\0\x7F", 3), Fault::kNone},
      {"largest scalar value", u8"\U0010FFFF", Fault::kNotInCodePage932},
      {"emoji", u8"得点😀", Fault::kNotInCodePage932},
      {"euro sign", u8"100€", Fault::kNotInCodePage932},
      {"yen sign", u8"¥100", Fault::kNotInCodePage932},
      {"em dash", u8"—", Fault::kNotInCodePage932},
      {"c1 control", u8"\u0080", Fault::kNotInCodePage932},
      {"lone continuation byte", u8"\x80", Fault::kMalformedUtf8},
      {"truncated at end", u8"受\xE9\xA8", Fault::kMalformedUtf8},
      {"ascii inside a sequence", u8"\xE5\x41\x97", Fault::kMalformedUtf8},
      {"overlong two bytes", u8"\xC0\xAF", Fault::kMalformedUtf8},
      {"overlong three bytes", u8"\xE0\x81\x81", Fault::kMalformedUtf8},
      {"overlong four bytes", u8"\xF0\x8F\xBF\xBF", Fault::kMalformedUtf8},
      {"surrogate", u8"\xED\xA0\x80", Fault::kMalformedUtf8},
      {"above U+10FFFF", u8"\xF4\x90\x80\x80", Fault::kMalformedUtf8},
      {"byte F5", u8"\xF5\x80\x80\x80", Fault::kMalformedUtf8},
      {"byte FF", u8"\xFF", Fault::kMalformedUtf8},
  };
  for (const FaultCase& c : kCases) {
    char out[16];
    EXPECT_EQ(cp932_internal::Convert(c.utf8, out).fault, c.fault) << c.name;
  }
}

// Typed text, as the page names files and passes answers: the same rule
// for every character as the program's own texts, and '?' in place of what
// has no code.
TEST(Utf8ToCp932Test, TypedTextBecomesQuestionMarksWhereItHasNoCode) {
  const struct {
    std::u8string_view utf8;
    std::string_view cp932;
    bool exact;
  } kCases[] = {
      {u8"国語表.csv", "\x8D\x91\x8C\xEA\x95\x5C.csv", true},
      {u8"ｽｳｶﾞｸ \\~", "\xBD\xB3\xB6\xDE\xB8 \\~", true},
      {u8"\u2212\u301C\u2170", "\x81\x7C\x81\x60\xFA\x40", true},
      {u8"¥100", "?100", false},
      {u8"得点😀€", "\x93\xBE\x93\x5F??", false},
      {u8"a\xE9\xA8"
       u8"b",
       "a??b", false},  // a cut character: '?' for each byte
  };
  for (const auto& c : kCases) {
    char out[32];
    const TypedCp932 typed = Utf8ToCp932Typed(c.utf8, out);
    EXPECT_EQ(std::string_view(out, typed.size), c.cp932);
    EXPECT_EQ(typed.exact, c.exact);
  }
}

TEST(Utf8ToCp932DeathTest, AbortsAtRunTimeOnBadText) {
  char out[8];
  std::u8string_view euro = u8"€";
  std::u8string_view malformed = u8"\xC0\xAF";
  EXPECT_DEATH(Utf8ToCp932(euro, out), "not in code page 932");
  EXPECT_DEATH(Utf8ToCp932(malformed, out), "not well-formed UTF-8");
}

}  // namespace
}  // namespace tw
