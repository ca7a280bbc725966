// Corrected rows and the names of corrected copies.
#include "check/fix.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "check/names.h"
#include "support/sjis.h"

namespace tw {
namespace {

using ::tw::testing::Sjis;

struct Fixed {
  std::string bytes;  // CP932
  char32_t unencodable = 0;
};

// `row` of a table in `encoding`, read with the default columns.
Fixed FixedRowOf(std::string_view row, TableEncoding encoding, char separator = ',') {
  static TableRow table_row;
  table_row.text = row;
  SplitCells(row, separator, table_row.cells);
  const RowReading reading = ReadRow(table_row.cells, ColumnMap{}, encoding);
  static std::array<char, kFixedRowBytes> out;
  const FixedRow fixed = FixRow(table_row, reading, ColumnMap{}, encoding, out);
  return {std::string(out.data(), fixed.size), fixed.unencodable};
}

TEST(FixTest, ChangesOnlyWhatAPersonDoesNotSee) {
  struct Case {
    std::string_view row;  // UTF-8
    std::string_view fixed;
  };
  const Case cases[] = {
      {"２００３,池田蓮,2008/05/26,欠席", "2003,池田蓮,2008/05/26,欠席"},
      {"２１００２,田中陽菜,", "21002,田中陽菜,,"},
      {"31002, 佐藤颯 ,鈴木　,ー1", "31002,佐藤颯,鈴木,-1"},
      {"\"101002\",\"鈴木ひなた\",\"3D\",\"1.00E+02\"", "101002,鈴木ひなた,3D,100"},
      {"1,山田,3A,７２．５点,備考 ", "1,山田,3A,72.5点,備考 "},
      // Not a pupil's row: only its quotes go.
      {"\"受験番号\",\"氏名\"", "受験番号,氏名"},
      {",,受験者数,２８", ",,受験者数,２８"},
      // What needs a judgement stays as it is written.
      {"2,\"佐藤,はなこ\",3B,70", "2,\"佐藤,はなこ\",3B,70"},
      {"123,\"高橋一郎\n（転入生）\",3A,80", "123,\"高橋一郎\r\n（転入生）\",3A,80"},
      {"1,山田太郎左衛門之助右衛門一,3A,80", "1,山田太郎左衛門之助右衛門一,3A,80"},
  };
  for (const Case& c : cases) {
    const Fixed fixed = FixedRowOf(c.row, TableEncoding::kUtf8);
    EXPECT_EQ(fixed.bytes, Sjis(c.fixed)) << c.row;
    EXPECT_EQ(fixed.unencodable, 0u) << c.row;
    // The same row in CP932 gives the same bytes.
    EXPECT_EQ(FixedRowOf(Sjis(c.row), TableEncoding::kCp932).bytes, Sjis(c.fixed)) << c.row;
  }
}

TEST(FixTest, TabsBecomeCommas) {
  EXPECT_EQ(FixedRowOf(Sjis("1\t佐藤\t3A\t８０"), TableEncoding::kCp932, '\t').bytes,
            Sjis("1,佐藤,3A,80"));
}

TEST(FixTest, NamesACharacterThatShiftJisLacks) {
  const Fixed fixed = FixedRowOf("1,佐藤ⓐ,3A,80", TableEncoding::kUtf8);
  EXPECT_EQ(fixed.unencodable, U'ⓐ');
}

TEST(FixTest, TheCopyIsNamedAfterTheTableBesideIt) {
  struct Case {
    std::string_view table;
    std::string_view copy;
  };
  const Case cases[] = {
      {"kokugo.csv", "kokugo.fixed.csv"},
      {"eigo.v2.csv", "eigo.v2.fixed.csv"},
      {"data.v1/kokugo", "data.v1/kokugo.fixed.csv"},
      {"data\\kokugo.txt", "data\\kokugo.fixed.csv"},
      {".hidden", ".hidden.fixed.csv"},
  };
  for (const Case& c : cases) {
    std::array<char, 64> out{};
    EXPECT_EQ(FixedCopyName(c.table, /*cp932=*/true, out), c.copy) << c.table;
  }
  // In CP932 the trail byte 0x5C of 表 is no folder separator.
  std::array<char, 64> out{};
  EXPECT_EQ(FixedCopyName(Sjis("成績表.csv"), true, out), Sjis("成績表.fixed.csv"));
  std::array<char, 8> small{};
  EXPECT_TRUE(FixedCopyName("kokugo.csv", true, small).empty());
}

}  // namespace
}  // namespace tw
