// The columns of a table as a person reads them: from the header's words,
// else from what the columns hold.
#include "check/columns.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "support/sjis.h"

namespace tw {
namespace {

using ::tw::testing::Sjis;

constexpr std::size_t kNone = kNoCell;

TableColumns ColumnsOf(std::initializer_list<std::string_view> lines) {
  static TableRow row;
  ColumnSurvey survey;
  std::int32_t number = 0;
  for (const std::string_view line : lines) {
    static std::string text;
    text = Sjis(line);
    row.first_line = ++number;
    row.line_count = 1;
    row.text = text;
    SplitCells(text, ',', row.cells);
    survey.Feed(row);
  }
  return survey.Result();
}

using Layout = TableColumns::Layout;

TEST(ColumnsTest, TallyweavesOrderStandsWhereTheTableKeepsIt) {
  EXPECT_TRUE(ColumnsOf({"受験番号,氏名,生年月日,得点", "20119,山田太郎,1986.12.2,82.5",
                         "22020,佐藤はなこ,1986.8.2,231"})
                  .is_tallyweaves());
  // No header, and a header of words a short list does not know.
  EXPECT_TRUE(ColumnsOf({"20119,山田太郎,1986.12.2,82.5", "22020,佐藤はなこ,1986.8.2,75"})
                  .is_tallyweaves());
  EXPECT_TRUE(
      ColumnsOf({"整理,生徒,所属,素点", "1,山田太郎,3A,80", "2,佐藤花子,3B,70"}).is_tallyweaves());
  EXPECT_TRUE(
      ColumnsOf({"番号,なまえ,くみ,1回目", "1,山田太郎,1,80", "2,佐藤花子,2,70"}).is_tallyweaves());
  // Words no list knows, over values that repeat (a statistics export):
  // the columns stand where tallyweave takes them.
  EXPECT_TRUE(
      ColumnsOf({"番号,\"全国・都道府県\",\"男女別\",\"2019年\"", "1,全国,男女計,\"126,167\"",
                 "2,全国,男,\"61,411\"", "3,全国,女,\"64,756\""})
          .is_tallyweaves());
  // Columns after the four change nothing.
  EXPECT_TRUE(ColumnsOf({"番号,氏名,組,得点,備考", "1,山田,3A,80,転入"}).is_tallyweaves());
  const TableColumns header = ColumnsOf({"受験番号,氏名,個別記号,得点"});
  EXPECT_TRUE(header.is_tallyweaves());
  EXPECT_EQ(header.header_line, 1);
}

TEST(ColumnsTest, ReadsRolesWhereverTheHeaderPutsThem) {
  struct Case {
    std::initializer_list<std::string_view> lines;
    Layout layout;
    std::array<std::size_t, kRoleCount> meant;  // exam number, name, code, score
    bool copy;
  };
  const Case cases[] = {
      // A student number beside the exam number serves as the code.
      {{"番号,学籍番号,氏名,得点", "1,j14104,山田太郎,80", "2,j14105,佐藤花子,70"},
       Layout::kOther,
       {0, 2, 1, 3},
       true},
      {{"番号,組,氏名,得点", "1,3A,佐藤,80"}, Layout::kOther, {0, 2, 1, 3}, true},
      // A roster: no scores at all.
      {{"出席番号,学籍番号,氏名,フリガナ,出席有無", "1,j14104,木更津　太郎,キサラヅ　タロウ,有",
        "2,j14105,君津　花子,キミツ　ハナコ,無"},
       Layout::kOther,
       {0, 2, 1, kNone},
       false},
      // Name first.
      {{"氏名,学籍番号,性別,得点", "田中 陽介,56566922,男,80", "山田 花子,56566923,女,75"},
       Layout::kOther,
       {1, 0, 2, 3},
       true},
      {{"name,student_id,gender", "Taro Yamada,1001,M", "Hanako Sato,1002,F"},
       Layout::kOther,
       {1, 0, 2, kNone},
       false},
      // Three cells without names.
      {{"学生番号,科目番号,点数", "1,16,87", "2,16,65"},
       Layout::kOther,
       {0, kNone, kNone, 2},
       false},
      // A score column per subject.
      {{"名前,国語,数学,英語", "山田,80,75,90"}, Layout::kSubjects, {kNone, 0, kNone, 1}, false},
  };
  for (const Case& c : cases) {
    const TableColumns columns = ColumnsOf(c.lines);
    EXPECT_EQ(columns.layout, c.layout) << *c.lines.begin();
    EXPECT_EQ(columns.meant.column, c.meant) << *c.lines.begin();
    EXPECT_EQ(columns.copy_reorders, c.copy) << *c.lines.begin();
  }
}

TEST(ColumnsTest, ReadsRolesFromWhatColumnsHoldWithoutAHeader) {
  // Name first, exam numbers after it.
  const TableColumns name_first =
      ColumnsOf({"山田太郎,20119,3A,80", "佐藤花子,20120,3B,75", "鈴木一郎,20121,3A,60"});
  EXPECT_EQ(name_first.layout, Layout::kOther);
  EXPECT_EQ(name_first.meant.column, (std::array<std::size_t, kRoleCount>{1, 0, 2, 3}));
  EXPECT_TRUE(name_first.copy_reorders);
  // Three cells: the score is the third, and the code is missing; a copy
  // leaves it empty rather than take the score for it.
  const TableColumns three = ColumnsOf({"1,山田太郎,80", "2,佐藤花子,75", "3,鈴木一郎,欠席"});
  EXPECT_EQ(three.layout, Layout::kOther);
  EXPECT_EQ(three.meant.column, (std::array<std::size_t, kRoleCount>{0, 1, kNone, 2}));
  EXPECT_TRUE(three.copy_reorders);
  EXPECT_EQ(three.cells, 3);
  // 1組 is a class, not a number with a unit: the scores are the column of
  // plain numbers.
  const TableColumns class_last =
      ColumnsOf({"40102,63,伊藤拓海,1組", "40104,66.5,吉田翔太,1組", "40105,61,坂本一郎,2組"});
  EXPECT_EQ(class_last.meant.column, (std::array<std::size_t, kRoleCount>{0, 2, 3, 1}));
}

TEST(ColumnsTest, NamesEachRoleForTheFinding) {
  const TableColumns columns = ColumnsOf({"番号,学籍番号,氏名,得点", "1,j14104,山田太郎,80"});
  const ColumnRoles& roles = columns.roles;
  EXPECT_EQ(roles.taken[1].view(), Sjis("学籍番号"));
  EXPECT_EQ(roles.meant[1].view(), Sjis("氏名"));
  EXPECT_EQ(roles.meant[1].column, 2);
  EXPECT_TRUE(roles.meant[1].from_header);
  // Without a header, a column is shown by a value it holds.
  const TableColumns no_header = ColumnsOf({"1,山田太郎,80", "2,佐藤花子,75"});
  EXPECT_EQ(no_header.roles.meant[3].view(), "80");
  EXPECT_FALSE(no_header.roles.meant[3].from_header);
}

}  // namespace
}  // namespace tw
