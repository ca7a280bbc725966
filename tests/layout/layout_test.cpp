#include "layout/layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "layout/output.h"
#include "support/layout_text.h"
#include "support/sjis.h"

namespace tw {
namespace {

using ::tw::testing::Sjis;

class StringSink : public ByteSink {
 public:
  void Put(std::string_view bytes) override { bytes_.append(bytes); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The bytes of one statement, read from its layout's text; running the
// layout compiled must give the same bytes.
template <class... Args>
std::string Statement(Layout<std::type_identity_t<Args>...> layout, const Args&... args) {
  const Value values[] = {Value(args)..., Value(std::int32_t{0})};
  const std::span<const Value> value_span(values, sizeof...(Args));
  StringSink sink;
  testing::RunLayoutText(layout.text(), value_span, sink);
  StringSink compiled;
  RunCompiledLayout(layout.program(), value_span, compiled);
  EXPECT_EQ(compiled.bytes(), sink.bytes()) << layout.text();
  return sink.bytes();
}

TEST(LayoutTest, FirstConsoleStatementOfARun) {
  EXPECT_EQ(Statement(u8"(//1x,50(1h=))"), "\r\n\r\n " + std::string(50, '=') + "\r\n");
}

struct TextCase {
  Layout<> layout;
  std::string_view bytes;
};

TEST(LayoutTest, ItemsWithoutValues) {
  const TextCase cases[] = {
      {u8"('abc')", "abc\r\n"},
      {u8"('it''s')", "it's\r\n"},
      {u8"('''')", "'\r\n"},
      {u8"('a', 'b')", "ab\r\n"},
      {u8"(3hA,B)", "A,B\r\n"},   // commas inside nH are text
      {u8"(1h,,1h )", ", \r\n"},  // and so are blanks
      {u8"(2X,3Habc,2x,3habc)", "  abc  abc\r\n"},
      {u8"( 1x , 'a' , 2 x , 'b' )", " a  b\r\n"},
      {u8"( 1x,40(1h-))", " ----------------------------------------\r\n"},
      {u8"(2(1h<,2(1h-),1h>))", "<--><-->\r\n"},
      {u8"(3(2x,1h*))", "  *  *  *\r\n"},
      {u8"(2x,3x,'a')", "     a\r\n"},
      {u8"()", "\r\n"},
      {u8"('a'/)", "a\r\n\r\n"},
      {u8"('a'//'b')", "a\r\n\r\nb\r\n"},
      {u8"(/'a')", "\r\na\r\n"},
      // Blanks from X are pending: a line end or the statement's end drops them.
      {u8"('a',3x/'b',2x)", "a\r\nb\r\n"},
      {u8"(3x/)", "\r\n\r\n"},
      {u8"('a',4x)", "a\r\n"},
      {u8"('a',1x,$)", "a"},
      {u8"(' prompt: ',$)", " prompt: "},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Statement(c.layout), c.bytes) << c.layout.text();
  }
}

TEST(LayoutTest, JapaneseTextsAreWrittenAsCodePage932) {
  EXPECT_EQ(Statement(u8"(/' 試験 A の成績: ',$)"), "\r\n" + Sjis(" 試験 A の成績: "));
  EXPECT_EQ(Statement(u8"(//2x,'受験者総数：',i7)", std::int32_t{12}),
            "\r\n\r\n  " + Sjis("受験者総数：") + "     12\r\n");
}

TEST(LayoutTest, WorkedMergedRow) {
  const std::string name = Sjis("山田太郎");
  const std::string row = Statement(
      u8"(i4,1h,,a,1h,,a,4(1h,,i7,1h,f6.2),1h,,i1)", std::int32_t{12}, std::string_view(name),
      std::string_view("3A"), std::int32_t{20119}, 282.0f, std::int32_t{0}, 0.0f,
      std::int32_t{22020}, 73.5f, std::int32_t{0}, 0.0f, std::int32_t{2});
  EXPECT_EQ(row, "  12," + name +
                     ",3A,  20119,282.00,      0,  0.00,  22020, 73.50,      0,  0.00,2\r\n");
  EXPECT_EQ(row.size(), 78u + 2u);
}

TEST(LayoutTest, ItemsAfterTheLastValueAreCarriedOut) {
  // The shape of the loader's message for a malformed line.
  EXPECT_EQ(Statement(u8"(/'bad line',i5,i3,2x,a//'stop')", std::int32_t{17}, std::int32_t{2},
                      std::string_view("x,y")),
            "\r\nbad line   17  2  x,y\r\n\r\nstop\r\n");
}

TEST(LayoutTest, RepeatedIntegerFieldsAndCutByteField) {
  // The cut falls inside the double-byte 花: its first byte is written alone.
  const std::string name = Sjis("x山田太郎花子");
  EXPECT_EQ(
      Statement(u8"(//2x,'n',i3,4i6,1x,a10)", std::int32_t{5}, std::int32_t{1}, std::int32_t{-2},
                std::int32_t{300}, std::int32_t{1234567}, std::string_view(name)),
      "\r\n\r\n  n  5     1    -2   300****** " + name.substr(0, 10) + "\r\n");
}

struct BytesCase {
  std::string_view value;
  std::string_view a;    // as "(a,'|')"
  std::string_view a10;  // as "(a10,'|')"
};

TEST(LayoutTest, ByteFieldsCutOrRightAlign) {
  const BytesCase cases[] = {
      {"", "|", "          |"},
      {"abcd", "abcd|", "      abcd|"},
      {"0123456789", "0123456789|", "0123456789|"},
      {"0123456789abc", "0123456789abc|", "0123456789|"},
      {"ab  ", "ab  |", "      ab  |"},  // blanks in a value are bytes like others
  };
  for (const BytesCase& c : cases) {
    EXPECT_EQ(Statement(u8"(a,'|')", c.value), std::string(c.a) + "\r\n") << c.value;
    EXPECT_EQ(Statement(u8"(a10,'|')", c.value), std::string(c.a10) + "\r\n") << c.value;
  }
  // A value's own trailing blanks end the line, unlike blanks from X.
  EXPECT_EQ(Statement(u8"(1x,a)", std::string_view("ab  ")), " ab  \r\n");
}

TEST(LayoutTest, PendingBlanksAreWrittenBeforeFields) {
  EXPECT_EQ(Statement(u8"(2x,i3,1x,f6.2,3x,a5)", std::int32_t{5}, 1.5f, std::string_view("z")),
            "    5   1.50       z\r\n");
}

// A statement is handed to its sink in pieces of a few hundred bytes. Long
// values put every text and field of a compiled statement, whose short
// texts are copied in fixed-size moves, at each place around a piece's end;
// the bytes must be those of the plain reading all the same.
TEST(LayoutTest, StatementsLongerThanOnePieceKeepEveryByte) {
  const std::string filler(1100, 'v');
  for (std::size_t size = 480; size <= 530; ++size) {
    const std::string_view value(filler.data(), size);
    EXPECT_EQ(Statement(u8"(a,1h,,i3,'ab',2x,f5.1,a3/a)", value, std::int32_t{7}, 2.5f,
                        std::string_view("xy"), value),
              std::string(value) + ",  7ab    2.5 xy\r\n" + std::string(value) + "\r\n")
        << size;
  }
  const std::string_view longest(filler);
  EXPECT_EQ(Statement(u8"('<',a,'>')", longest), "<" + filler + ">\r\n");
}

}  // namespace
}  // namespace tw
