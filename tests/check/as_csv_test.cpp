// Tables as a spreadsheet saves them as a Shift_JIS CSV, converted as they
// stream in.
#include "check/as_csv.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/sjis.h"

namespace tw {
namespace {

using ::tw::testing::Sjis;

// Hands out its bytes `piece` at a time.
class Pieces : public ByteSource {
 public:
  Pieces(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
  IoResult Fill(std::span<char> buffer) override {
    const std::size_t count = std::min({buffer.size(), piece_, bytes_.size()});
    bytes_.copy(buffer.data(), count);
    bytes_.remove_prefix(count);
    return {count, {}};
  }

 private:
  std::string_view bytes_;
  std::size_t piece_;
};

struct Converted {
  std::string bytes;
  UnencodableCharacters unencodable;
};

Converted AsCsv(std::string_view bytes, TableFormat format, bool tabs, std::size_t piece,
                std::size_t read = 8192) {
  static AsCsvSource source;
  Pieces input(bytes, piece);
  Converted converted;
  SurveyedFormat surveyed;
  surveyed.format = format;
  surveyed.separated_by_tabs = tabs;
  static const CodeChoices kEncoders;
  source.Start(input, surveyed, kEncoders, &converted.unencodable);
  std::string buffer(read, '\0');
  for (;;) {
    const IoResult got = source.Fill(buffer);
    if (got.bytes == 0) break;
    converted.bytes.append(buffer.data(), got.bytes);
  }
  return converted;
}

std::string Utf16Le(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

TEST(AsCsvTest, ConvertsEveryTextToShiftJisCsv) {
  struct Case {
    std::string bytes;
    TableFormat format;
    bool tabs;
    std::string_view csv;  // UTF-8, converted with the independent converter
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF"
       "1,山田,3A,80\r\n2,佐藤,3B,70",
       TableFormat::kUtf8, false, "1,山田,3A,80\r\n2,佐藤,3B,70"},
      {Utf16Le(u"番号\t氏名\t組\t点\r\n1\t山田\t3A\t80\r\n"), TableFormat::kUtf16Le, true,
       "番号,氏名,組,点\r\n1,山田,3A,80\r\n"},
      // A cell that holds a comma or a quotation mark is quoted, as a
      // spreadsheet writes it; one already quoted stays as it is.
      {Sjis("1\t山田,太郎\t3\"A\t80\r\n2\t\"佐藤\t花\"\t3B\t70\n"), TableFormat::kCsv, true,
       "1,\"山田,太郎\",\"3\"\"A\",80\r\n2,\"佐藤\t花\",3B,70\n"},
      // Line ends stay as they are.
      {"1,山田,3A,80\r2,佐藤,3B,70\n", TableFormat::kUtf8, false, "1,山田,3A,80\r2,佐藤,3B,70\n"},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {1u, 2u, 3u, 7u, 65536u}) {
      EXPECT_EQ(AsCsv(c.bytes, c.format, c.tabs, piece).bytes, Sjis(c.csv))
          << c.csv << " " << piece;
      EXPECT_EQ(AsCsv(c.bytes, c.format, c.tabs, piece, /*read=*/5).bytes, Sjis(c.csv))
          << c.csv << " " << piece;
    }
  }
}

TEST(AsCsvTest, ACharacterThatShiftJisLacksBecomesAQuestionMarkAndIsNoted) {
  for (const std::size_t piece : {1u, 4096u}) {
    const Converted converted =
        AsCsv("1,山田,3A,80\n2,佐藤ⓐ,3B,70\n3,\xF0\x9F\x98\x80,3C,60\n4,\xE3\x81,3D,50",
              TableFormat::kUtf8, false, piece);
    // Each byte that is no character becomes one mark.
    EXPECT_EQ(converted.bytes, Sjis("1,山田,3A,80\n2,佐藤?,3B,70\n3,?,3C,60\n4,??,3D,50"));
    ASSERT_EQ(converted.unencodable.count, 4);
    EXPECT_EQ(converted.unencodable.code_point[0], U'ⓐ');
    EXPECT_EQ(converted.unencodable.line[0], 2);
    EXPECT_EQ(converted.unencodable.code_point[1], U'😀');
    EXPECT_EQ(converted.unencodable.line[1], 3);
    EXPECT_EQ(converted.unencodable.line[2], 4);  // bytes that are no character
  }
}

TEST(AsCsvTest, WritesACharacterOfTwoCodesAsTheShiftJisTablesDo) {
  // 山≒ written with the NEC code 87 90 in a Shift_JIS table beside.
  FormatSurvey survey;
  survey.Feed("1,\x8E\x52\x87\x90,3A,80\r\n");
  const SurveyedFormat beside = survey.Result();
  ASSERT_EQ(beside.choices.size(), 1u);
  static AsCsvSource source;
  const std::string utf8 = "1,山≒,3A,80\n";
  Pieces input(utf8, 4096);
  SurveyedFormat format;
  format.format = TableFormat::kUtf8;
  source.Start(input, format, beside.choices);
  std::string buffer(64, '\0');
  const IoResult got = source.Fill(buffer);
  EXPECT_EQ(buffer.substr(0, got.bytes), "1,\x8E\x52\x87\x90,3A,80\n");
  // Without one, the encoder's own code 81 E0.
  Pieces again(utf8, 4096);
  const CodeChoices none;
  source.Start(again, format, none);
  const IoResult own = source.Fill(buffer);
  EXPECT_EQ(buffer.substr(0, own.bytes), "1,\x8E\x52\x81\xE0,3A,80\n");
}

// The other way, for judging what a UTF-8 table's own encoding changes: the
// line of the Shift_JIS copy as the table holds it in UTF-8.
TEST(AsCsvTest, ALineOfTheCopyGoesBackToUtf8AsTheTableHoldsIt) {
  std::string out(80, '\0');
  const auto back = [&out](std::string_view prefix, std::string_view line, std::size_t room) {
    return out.substr(0, AsUtf8Line(prefix, line, std::span(out.data(), room)));
  };
  const std::string utf8 = "1,山田ｱｲ①,3A,80";
  EXPECT_EQ(back("", AsCsv(utf8, TableFormat::kUtf8, false, 4096).bytes, 80), utf8);
  EXPECT_EQ(back("\xEF\xBB\xBF", Sjis("1,山"), 80),
            "\xEF\xBB\xBF"
            "1,山");
  // A character Shift_JIS lacks, as three bytes; a byte that is no
  // character, as it is.
  EXPECT_EQ(back("", std::string("a") + kNoShiftJisMark + "\x81", 80), "a\xEF\xBF\xBD\x81");
  // Only whole characters fit.
  EXPECT_EQ(back("", Sjis("1,山田"), 6), "1,山");
}

}  // namespace
}  // namespace tw
