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

// `row` (CP932) of a table read with tallyweave's columns, or put in
// tallyweave's order from `meant`.
std::string FixedRowOf(std::string_view row, const ColumnMap* meant = nullptr) {
  static TableRow table_row;
  table_row.text = row;
  table_row.line_count = 1;
  SplitCells(row, ',', table_row.cells);
  const ColumnMap columns = meant != nullptr ? *meant : ColumnMap{};
  const RowReading reading = ReadRow(table_row.cells, columns, TableEncoding::kCp932);
  static std::array<char, kFixedRowBytes> out;
  const CopyOrder order = meant != nullptr ? CopyOrder::Of(*meant) : CopyOrder{};
  return std::string(out.data(), FixRow(table_row, reading, columns, order, out));
}

TEST(FixTest, ChangesOnlyWhatAPersonDoesNotSee) {
  struct Case {
    std::string_view row;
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
  for (const Case& c : cases) EXPECT_EQ(FixedRowOf(Sjis(c.row)), Sjis(c.fixed)) << c.row;
}

TEST(FixTest, PutsColumnsInTallyweavesOrderMovingNoValueToAnotherRole) {
  // 番号,学籍番号,氏名,得点: the student number serves as the code.
  ColumnMap meant;
  meant.column = {0, 2, 1, 3};
  EXPECT_EQ(FixedRowOf(Sjis("1,j14104,山田太郎,80"), &meant), Sjis("1,山田太郎,j14104,80"));
  EXPECT_EQ(FixedRowOf(Sjis("番号,学籍番号,氏名,得点"), &meant), Sjis("番号,氏名,学籍番号,得点"));
  // Name first, other columns kept after the four.
  meant.column = {1, 0, 2, 4};
  EXPECT_EQ(FixedRowOf(Sjis(" 田中 陽介 ,56566922,男,メモ,80"), &meant),
            Sjis("56566922,田中 陽介,男,80,メモ"));
  // Three cells and no code: an empty code, never the score in its place.
  meant.column = {0, 1, kNoCell, 2};
  EXPECT_EQ(FixedRowOf(Sjis("1,山田,87"), &meant), Sjis("1,山田,,87"));
  // A row without a name keeps its order: put in tallyweave's, it would
  // begin with its number and become a record of nobody.
  meant.column = {1, 0, 2, 3};
  EXPECT_EQ(FixedRowOf(Sjis(",0240107,女,97"), &meant), Sjis(",0240107,女,97"));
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
