// A person's reading of table bytes: cells, words, rows and numbers.
#include "check/reading.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/sjis.h"

namespace tw {
namespace {

using ::tw::testing::Sjis;

// Writes a split row as one string, so that a single comparison covers texts, cell count and
// flags. Each cell stands in brackets, followed by "s" if it holds a separator and "n" if it holds
// a line break: 2,"佐藤,はなこ",3B becomes [2][佐藤,はなこ]s[3B].
std::string CellTexts(std::string_view row, char separator = ',') {
  Cells cells;
  SplitCells(row, separator, cells);
  std::string texts;
  for (std::size_t c = 0; c < cells.count; ++c) {
    texts.append("[").append(cells.cell[c].text).append("]");
    if (cells.cell[c].separator_inside) texts += "s";
    if (cells.cell[c].line_break_inside) texts += "n";
  }
  // An open quotation mark is a property of the row, not of a cell, so it is added once, after the
  // last cell.
  if (cells.quote_open) texts += " open";
  return texts;
}

TEST(ReadingTest, SplitsCellsAsSpreadsheetsWriteThem) {
  EXPECT_EQ(CellTexts("1,山田,3A,80"), "[1][山田][3A][80]");
  // A separator at the end still opens a cell: two commas make three cells, the last two empty.
  EXPECT_EQ(CellTexts("1,,"), "[1][][]");
  // The outer marks go and each doubled mark inside becomes one, so the three marks at the end of
  // the second cell are one mark of text and the closing one.
  EXPECT_EQ(CellTexts("\"1\",\"山田\"\"太郎\"\"\",3A"), "[1][山田\"太郎\"][3A]");
  EXPECT_EQ(CellTexts("2,\"佐藤,はなこ\",3B"), "[2][佐藤,はなこ]s[3B]");
  EXPECT_EQ(CellTexts("3,\"高橋\n一郎\",3A"), "[3][高橋\n一郎]n[3A]");
  // Without a closing mark the cell runs to the end of the row; its text is kept without the
  // opening mark.
  EXPECT_EQ(CellTexts("4,\"高橋"), "[4][高橋] open");
  // A quotation mark inside a cell that does not begin with one is text.
  EXPECT_EQ(CellTexts("5,山\"田,3A"), "[5][山\"田][3A]");
  EXPECT_EQ(CellTexts("1\t山田\t3A", '\t'), "[1][山田][3A]");
}

// The row is "0,1,2,...,19,". Cells 0 to 15 are split off and the remainder stays as one unsplit
// text, its last comma included. The expected rest is written for a kRowCells of 16 and has to
// change with it.
TEST(ReadingTest, KeepsTheRestOfARowWithMoreCellsThanItHolds) {
  std::string row;
  for (int c = 0; c < 20; ++c) row += std::to_string(c) + ",";
  Cells cells;
  SplitCells(row, ',', cells);
  EXPECT_EQ(cells.count, kRowCells);
  EXPECT_EQ(cells.rest, "16,17,18,19,");
}

TEST(ReadingTest, DropsOnlyTheInvisibleEndsOfACell) {
  // The tab, the spaces and the ideographic space at the ends go, while the ideographic space
  // between the two names stays, since a person sees that one as part of the name.
  const Visible utf8 = WithoutInvisibleEnds("\t 佐藤　颯　 ", TableEncoding::kUtf8);
  EXPECT_EQ(utf8.text, "佐藤　颯");
  EXPECT_TRUE(utf8.blank_before);
  EXPECT_TRUE(utf8.blank_after);
  // 81 40 is an ideographic space only where a character begins.
  const std::string sjis = Sjis("佐藤") + "\x88\x81\x40";  // 佐藤, then 0x88 0x81 and '@'
  // The last two bytes look like an ideographic space, but 81 is the second byte of the character
  // 88 81. Cutting them off would leave a lone 88, so trimming has to know where characters begin.
  EXPECT_EQ(WithoutInvisibleEnds(sjis, TableEncoding::kCp932).text, sjis);
  EXPECT_EQ(WithoutInvisibleEnds(Sjis("佐藤　"), TableEncoding::kCp932).text, Sjis("佐藤"));
}

// Judges a row on its own, with the default column order: no header or neighbouring row has a say
// in the result.
RowKind KindOf(std::string_view row) {
  Cells cells;
  SplitCells(row, ',', cells);
  return ReadRow(cells, ColumnMap{}, TableEncoding::kUtf8).kind;
}

// A pupil's row needs a name together with an exam number or something in the score cell. An
// absence is enough: ",藤田悠真,,欠席" is a pupil, ",山田,3A," is not. An exam number of 0 counts as a
// number, and a row of nothing but spaces and separators is blank.
TEST(ReadingTest, TellsPupilsFromHeadersFootersAndHeadings) {
  struct Case {
    std::string_view row;
    RowKind kind;
  };
  const Case cases[] = {
      {"20119,山田太郎,3A,82.5", RowKind::kPupil},
      {"２００３,池田蓮,2008/05/26,欠席", RowKind::kPupil},
      {",藤田悠真,,欠席", RowKind::kPupil},
      {"２１００２,田中陽菜,", RowKind::kPupil},
      {"0,佐藤,3A,70", RowKind::kPupil},
      {"1,計良,3A,80", RowKind::kPupil},  // a surname that begins like a footer word
      {"受験番号,氏名,個別記号,得点(100点満点)", RowKind::kHeader},
      {"No.,Name,Class,Score", RowKind::kHeader},
      {"番号,なまえ,くみ,1回目", RowKind::kHeader},
      {"番号,\"全国・都道府県\",\"男女別\",\"2019年\"", RowKind::kHeader},
      {"1,名前,組,80", RowKind::kOther},  // a number first: no header, and no pupil's name
      {",,受験者数,28", RowKind::kOther},
      {",平均,,65.3", RowKind::kOther},
      {"平均点,,,65.3", RowKind::kOther},
      {"1組,,,", RowKind::kOther},
      {"2024年度 期末試験", RowKind::kOther},
      {",山田,3A,", RowKind::kOther},  // a name, but no exam number or score
      {" , , , ", RowKind::kBlank},
      {"", RowKind::kBlank},
  };
  for (const Case& c : cases) EXPECT_EQ(KindOf(c.row), c.kind) << c.row;
}

TEST(ReadingTest, KnowsTheWordsOfHeadersAsSchoolsWriteThem) {
  struct Case {
    std::string_view cell;
    // kOther is a word known from headers that gives a column no role here; kNone means the cell
    // is not taken for a header word at all.
    HeaderWord word;
  };
  // Several cells contain a word of another kind, so finding a known word somewhere in the cell
  // does not settle it: 氏名フリガナ holds 氏名 but is a reading, 国語の点 holds 点 but names a subject, and
  // 科目番号 ends in 番号 but numbers no pupil. A note in parentheses, as in 受験番号(5桁), does not change
  // the kind.
  const Case cases[] = {
      // Exam and attendance numbers.
      {"受験番号", HeaderWord::kExamNumber},
      {"受検番号", HeaderWord::kExamNumber},
      {"出席番号", HeaderWord::kExamNumber},
      {"学籍番号", HeaderWord::kExamNumber},
      {"学生番号", HeaderWord::kExamNumber},
      {"生徒番号", HeaderWord::kExamNumber},
      {"番号", HeaderWord::kExamNumber},
      {"受験番号(5桁)", HeaderWord::kExamNumber},
      {"No", HeaderWord::kExamNumber},
      {"No.", HeaderWord::kExamNumber},
      {"ＮＯ", HeaderWord::kExamNumber},
      {"ID", HeaderWord::kExamNumber},
      {"student_id", HeaderWord::kExamNumber},
      // Names, and how they read, which is no name.
      {"氏名", HeaderWord::kName},
      {"名前", HeaderWord::kName},
      {"なまえ", HeaderWord::kName},
      {"生徒名", HeaderWord::kName},
      {"生徒氏名", HeaderWord::kName},
      {"姓名", HeaderWord::kName},
      {"Name", HeaderWord::kName},
      {"フリガナ", HeaderWord::kFurigana},
      {"ふりがな", HeaderWord::kFurigana},
      {"カナ", HeaderWord::kFurigana},
      {"氏名フリガナ", HeaderWord::kFurigana},
      // Codes.
      {"個別記号", HeaderWord::kCode},
      {"記号", HeaderWord::kCode},
      {"組", HeaderWord::kCode},
      {"クラス", HeaderWord::kCode},
      {"学年", HeaderWord::kCode},
      {"性別", HeaderWord::kCode},
      {"生年月日", HeaderWord::kCode},
      {"コード", HeaderWord::kCode},
      {"Code", HeaderWord::kCode},
      {"くみ", HeaderWord::kCode},
      // Scores: the word, a subject, a test.
      {"得点", HeaderWord::kScore},
      {"点数", HeaderWord::kScore},
      {"点", HeaderWord::kScore},
      {"成績", HeaderWord::kScore},
      {"得点(100点満点)", HeaderWord::kScore},
      {"Score", HeaderWord::kScore},
      {"国語", HeaderWord::kSubject},
      {"数学", HeaderWord::kSubject},
      {"英語", HeaderWord::kSubject},
      {"国語の点", HeaderWord::kSubject},
      {"1回目", HeaderWord::kSession},
      {"第2回", HeaderWord::kSession},
      {"2019年", HeaderWord::kSession},
      {"期末", HeaderWord::kSession},
      // Columns that name no role of a pupil.
      {"科目番号", HeaderWord::kOther},
      {"出席有無", HeaderWord::kOther},
      {"備考", HeaderWord::kOther},
      // Names and values that merely begin like a word.
      {"山田", HeaderWord::kNone},
      {"組坂", HeaderWord::kNone},
      {"点野", HeaderWord::kNone},
      {"Nomura", HeaderWord::kNone},
      {"Ida", HeaderWord::kNone},
      {"3A", HeaderWord::kNone},
      {"80", HeaderWord::kNone},
      {"", HeaderWord::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeaderWordOf(c.cell, TableEncoding::kUtf8), c.word) << c.cell;
    // The same answer is due in both encodings, so a cell added to the table must be one that
    // CP932 can write. The message prints the UTF-8 form, which stays readable.
    EXPECT_EQ(HeaderWordOf(Sjis(c.cell), TableEncoding::kCp932), c.word) << c.cell;
  }
}

TEST(ReadingTest, KnowsEveryWordAndDashForAnAbsence) {
  for (const std::string_view word : {"欠席", "欠", "欠試", "未受験", "未", "病欠", "公欠", "なし",
                                      "無", "-", "－", "ー", "−", "‐", "―", "--", " 欠席 "}) {
    EXPECT_TRUE(IsAbsence(word, TableEncoding::kUtf8)) << word;
    // The minus sign U+2212 has no code of its own in code page 932 (its
    // 81 7C is the full-width hyphen-minus), so a Shift_JIS table never
    // holds it.
    if (word != "−") {
      EXPECT_TRUE(IsAbsence(Sjis(word), TableEncoding::kCp932)) << word;
    }
  }
  // The whole cell has to be the word or dash: 欠席者 merely begins with one, and -1 is a number. An
  // empty cell is no absence either; ReadNumber() reports it as kEmpty.
  for (const std::string_view text : {"教員", "ヤマダ", "欠席者", "0", "-1", "", "*"}) {
    EXPECT_FALSE(IsAbsence(text, TableEncoding::kUtf8)) << text;
  }
}

// Blank ends, a leading plus and the unit 点 do not stop a cell from being a number, but a space
// between digits, a second point or a slash makes it text. A dash alone is an absence; before a
// digit it is a minus sign.
TEST(ReadingTest, ReadsNumbersAsAPersonDoes) {
  struct Case {
    std::string_view text;
    NumberKind kind;
    double value;
    // Judged by the value and not by the spelling: 20119.0 and 1.00E+02 are integral, 1.5e-1 is
    // not.
    bool integral;
    bool typed;  // full-width, a typed minus or an exponent
  };
  const Case cases[] = {
      {"80", NumberKind::kNumber, 80, true, false},
      {" 82.5 ", NumberKind::kNumber, 82.5, false, false},
      {"20119.0", NumberKind::kNumber, 20119, true, false},
      {"+5", NumberKind::kNumber, 5, true, false},
      {"80点", NumberKind::kNumber, 80, true, false},
      {"80 点", NumberKind::kNumber, 80, true, false},
      {".5", NumberKind::kNumber, 0.5, false, false},
      {"８０", NumberKind::kNumber, 80, true, true},
      {"７２．５", NumberKind::kNumber, 72.5, false, true},
      {"ー1", NumberKind::kNumber, -1, true, true},
      {"－1", NumberKind::kNumber, -1, true, true},
      {"−1", NumberKind::kNumber, -1, true, true},
      {"1e2", NumberKind::kNumber, 100, true, true},
      {"1.00E+02", NumberKind::kNumber, 100, true, true},
      {"1.5e-1", NumberKind::kNumber, 0.15, false, true},
      {"", NumberKind::kEmpty, 0, false, false},
      {"　", NumberKind::kEmpty, 0, false, false},
      {"欠席", NumberKind::kAbsent, 0, false, false},
      {"-", NumberKind::kAbsent, 0, false, false},
      {"ー", NumberKind::kAbsent, 0, false, false},
      {"A123", NumberKind::kText, 0, false, false},
      {"20 119", NumberKind::kText, 0, false, false},
      {"1.2.3", NumberKind::kText, 0, false, false},
      {"80/100", NumberKind::kText, 0, false, false},
      {"追試", NumberKind::kText, 0, false, false},
  };
  for (const Case& c : cases) {
    const PersonNumber number = ReadNumber(c.text, TableEncoding::kUtf8);
    EXPECT_EQ(number.kind, c.kind) << c.text;
    // For the other kinds the value and flags in the table are mere fillers, so they are not
    // compared.
    if (c.kind != NumberKind::kNumber) continue;
    // Allows a few units in the last place, since 0.15 reached from 1.5 and an exponent of -1 may
    // round otherwise than the literal.
    EXPECT_DOUBLE_EQ(number.value, c.value) << c.text;
    EXPECT_EQ(number.integral, c.integral) << c.text;
    // The three flags are joined: the case says whether one of them is set, not which.
    EXPECT_EQ(number.full_width || number.typed_minus || number.exponent, c.typed) << c.text;
  }
  // The same in CP932.
  const PersonNumber sjis = ReadNumber(Sjis("－８０．５点"), TableEncoding::kCp932);
  // Full-width sign, digits and point together with the unit, all in two-byte characters: the
  // value is -80.5.
  EXPECT_EQ(sjis.kind, NumberKind::kNumber);
  EXPECT_DOUBLE_EQ(sjis.value, -80.5);
}

TEST(ReadingTest, WritesNumbersAsTallyWeaveReadsThem) {
  struct Case {
    std::string_view text;
    std::string_view plain;
  };
  // An exponent is resolved by moving the decimal point, with zeros filled in or dropped: 1.5e-3
  // moves it three places left to 0.0015, 1.00E+02 two places right to 100, and -1.25E+1 one place
  // right to -12.5.
  const Case cases[] = {
      {"８０", "80"},          {"ー1", "-1"},         {"７２．５点", "72.5点"},
      {"1e2", "100"},          {"1.00E+02", "100"},   {"1.5e-3", "0.0015"},
      {"2.0119E+04", "20119"}, {"-1.25E+1", "-12.5"}, {"１ｅ２", "100"},
  };
  for (const Case& c : cases) {
    std::array<char, 64> out{};
    const std::size_t size = PlainNumberText(c.text, TableEncoding::kUtf8, out);
    // The text is bounded by the returned size, not by a terminating zero.
    EXPECT_EQ(std::string_view(out.data(), size), c.plain) << c.text;
  }
}

TEST(ReadingTest, TellsPupilsApartAsAPersonDoes) {
  const auto key = [](std::string_view name, std::string_view code) {
    return PersonKey(name, code, TableEncoding::kUtf8);
  };
  // Width is no difference to a person: a class typed in full-width characters belongs to the same
  // pupil.
  EXPECT_EQ(key("佐藤颯", "３Ａ"), key("佐藤颯", "3A"));
  // A space inside the name does count, so these stay two pupils.
  EXPECT_NE(key("佐藤 颯", "3A"), key("佐藤颯", "3A"));
  // Name and code run together give 佐藤颯3A in both cases. The key has to keep the boundary between
  // them, or two different pupils would be taken for one.
  EXPECT_NE(key("佐藤", "颯3A"), key("佐藤颯", "3A"));
  // The key does not depend on the table's encoding, so a pupil in a CP932 table can be matched
  // with the same pupil in a UTF-8 one.
  EXPECT_EQ(PersonKey(Sjis("佐藤颯"), "3A", TableEncoding::kCp932), key("佐藤颯", "3A"));
}

}  // namespace
}  // namespace tw
