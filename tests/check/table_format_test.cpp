// How a table was saved, told from its bytes fed in pieces of any size.
#include "check/table_format.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/sjis.h"

namespace tw {
namespace {

using ::tw::testing::Sjis;

SurveyedFormat Surveyed(std::string_view bytes, std::size_t piece) {
  FormatSurvey survey;
  for (std::size_t at = 0; at < bytes.size(); at += piece) survey.Feed(bytes.substr(at, piece));
  return survey.Result();
}

// `text` (ASCII and BMP characters written as UTF-8) as UTF-16.
std::string Utf16(std::u16string_view text, bool little, bool mark) {
  std::string bytes;
  const auto put = [&](char16_t unit) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += little ? low : high;
    bytes += little ? high : low;
  };
  if (mark) put(0xFEFF);
  for (const char16_t unit : text) put(unit);
  return bytes;
}

TEST(TableFormatTest, TellsHowATableWasSaved) {
  struct Case {
    std::string bytes;
    TableFormat format;
    bool tabs;
  };
  const std::string zip("PK\x03\x04\x14\x00\x06\x00", 8);
  const Case cases[] = {
      {Sjis("1,山田,3A,80\r\n"), TableFormat::kCsv, false},
      {"1,Yamada,3A,80\n", TableFormat::kCsv, false},
      // Half-width katakana in CP932 that happen to be two-byte UTF-8.
      {Sjis("1,ﾔｽﾐｶ ﾊｼ,3A,80\r\n"), TableFormat::kCsv, false},
      {"\xEF\xBB\xBF"
       "1,Yamada,3A,80\r\n",
       TableFormat::kUtf8, false},
      {"1,山田,3A,80\n", TableFormat::kUtf8, false},
      // UTF-8 but for one byte.
      {"1,山田,3A,80\n2,\x82\xA0,3A,70\n", TableFormat::kCsv, false},
      {Sjis("1\t山田\t3A\t80\r\n"), TableFormat::kCsv, true},
      {Sjis("1\t山田,花子\t3A\t80\r\n"), TableFormat::kCsv, false},
      // A spreadsheet's "Unicode text", and UTF-16 without a mark.
      {Utf16(u"番号\t氏名\r\n1\t山田\r\n", true, true), TableFormat::kUtf16Le, true},
      {Utf16(u"番号,氏名\r\n1,山田\r\n", false, true), TableFormat::kUtf16Be, false},
      {Utf16(u"1,山田,3A,80\r\n2,佐藤,3B,70\r\n", true, false), TableFormat::kUtf16Le, false},
      {Utf16(u"1\t山田\t3A\t80\r\n", false, false), TableFormat::kUtf16Be, true},
      // Kana names with ideographic spaces, whose low bytes are NULs too.
      {Utf16(u"1,2024,伊藤　悠真,イトウ　ユウマ,○\r\n2,2025,山崎　凛,ヤマザキ　リン,○\r\n", true,
             false),
       TableFormat::kUtf16Le, false},
      // Workbooks.
      {zip + std::string(22, '\0') + "[Content_Types].xml", TableFormat::kXlsx, false},
      {zip + std::string(22, '\0') + "mimetypeapplication/vnd.oasis.opendocument.spreadsheet",
       TableFormat::kOds, false},
      {zip + std::string(22, '\0') + "data.csv", TableFormat::kZip, false},
      {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'),
       TableFormat::kXls, false},
  };
  for (const Case& c : cases) {
    // In pieces of every size, so that a character split between two reads
    // is taken whole.
    for (const std::size_t piece : {1u, 2u, 3u, 5u, 4096u}) {
      const SurveyedFormat format = Surveyed(c.bytes, piece);
      EXPECT_EQ(format.format, c.format) << c.bytes << " " << piece;
      EXPECT_EQ(format.separated_by_tabs, c.tabs) << c.bytes << " " << piece;
    }
  }
}

TEST(TableFormatTest, TellsAByteOrderMarkAndAFinalCtrlZ) {
  EXPECT_TRUE(Surveyed("\xEF\xBB\xBF"
                       "1,a,b,2\r\n",
                       4096)
                  .byte_order_mark);
  EXPECT_FALSE(Surveyed("1,a,b,2\r\n", 4096).byte_order_mark);
  EXPECT_TRUE(Surveyed("1,a,b,2\r\n\x1A", 3).ends_with_ctrl_z);
  EXPECT_FALSE(Surveyed("", 1).ends_with_ctrl_z);
}

}  // namespace
}  // namespace tw
