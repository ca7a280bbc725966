// A pupil's row against what the report shows of it: the check's whole
// judgement of a stored row rests on Compare().
#include "check/pupil_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/sjis.h"

namespace tw::checker_internal {
namespace {

using ::tw::testing::Sjis;

// One table row beside the record a report shows for it. Strings are owned because the cases build
// them from temporaries, such as a concatenation with long_name; views would dangle once the array
// is initialised.
struct Case {
  const char* what;
  std::string row;  // in the table's encoding
  TableEncoding encoding;
  // What the report shows: name and code as stored (CP932 bytes).
  std::string name;
  std::string code;
  std::int32_t exam_number;
  // The stored value before it is laid out in its field. That is why 1000.0f still counts as a
  // difference for a cell that reads 1000: the number agrees, but its printed form does not fit.
  float score;
  // The braces in the cases fill the flags in the order name, code, exam number, score, so {false,
  // false, true, false} expects a difference in the exam number alone.
  Differences expected;
};

std::string Utf8(std::string_view text) { return std::string(text); }

// Takes the row along the check's own path: split at commas, read with the default column order
// (exam number, name, code, score), then compare with the shown record.
Differences CompareRow(const Case& c) {
  Cells cells;
  SplitCells(c.row, ',', cells);
  // One object serves all cases in turn, so ReadPupil() has to overwrite whatever the previous row
  // left; a stale field would turn up as a difference in the next case.
  static PupilReading pupil;  // holds views into `cells` only while this runs
  ReadPupil(cells, ColumnMap{}, c.encoding, pupil);
  return Compare(pupil, ShownRecord{c.name, c.code, c.exam_number, c.score});
}

TEST(PupilReadingTest, ReportDiffersExactlyWhereAPersonReadsOtherwise) {
  constexpr Differences kNone{};
  // 14 characters of two bytes each. The case that cuts this name needs kNameLength below 28:
  // otherwise substr() returns the whole name and the expected difference disappears.
  const std::string long_name = Sjis("山田山田山田山田山田山田山田");  // 28 bytes
  const Case cases[] = {
      {"as read", Sjis("20119,山田,3A,80"), TableEncoding::kCp932, Sjis("山田"), "3A", 20119, 80.0f,
       kNone},
      {"an exam number written with .0", Sjis("20119.0,山田,3A,80"), TableEncoding::kCp932,
       Sjis("山田"), "3A", 20119, 80.0f, kNone},
      {"trailing zeros after two decimals", Sjis("1,山田,3A,80.5000"), TableEncoding::kCp932,
       Sjis("山田"), "3A", 1, 80.5f, kNone},
      // The report shows two decimals: 0.253 comes out as 0.25.
      {"more decimals than the report shows",
       Sjis("1,山田,3A,0.253"),
       TableEncoding::kCp932,
       Sjis("山田"),
       "3A",
       1,
       0.253f,
       {false, false, false, true}},
      {"a score read otherwise",
       Sjis("1,山田,3A,80.5"),
       TableEncoding::kCp932,
       Sjis("山田"),
       "3A",
       1,
       80.0f,
       {false, false, false, true}},
      {"a score too wide for its field",
       Sjis("1,山田,3A,1000"),
       TableEncoding::kCp932,
       Sjis("山田"),
       "3A",
       1,
       1000.0f,
       {false, false, false, true}},
      {"an exam number too wide for its field",
       Sjis("12345678,山田,3A,80"),
       TableEncoding::kCp932,
       Sjis("山田"),
       "3A",
       12345678,
       80.0f,
       {false, false, true, false}},
      {"no score, shown as 0.00",
       Sjis("1,山田,3A,欠席"),
       TableEncoding::kCp932,
       Sjis("山田"),
       "3A",
       1,
       0.0f,
       {false, false, false, true}},
      {"an ideographic space the report keeps, unseen", Sjis("1,山田　,3A,80"),
       TableEncoding::kCp932, Sjis("山田　"), "3A", 1, 80.0f, kNone},
      {"quotation marks the report keeps",
       Sjis("1,\"山田\",3A,80"),
       TableEncoding::kCp932,
       Sjis("\"山田\""),
       "3A",
       1,
       80.0f,
       {true, false, false, false}},
      {"a name cut to the report's field",
       "1," + long_name + ",3A,80",
       TableEncoding::kCp932,
       long_name.substr(0, kNameLength),
       "3A",
       1,
       80.0f,
       {true, false, false, false}},
      {"a UTF-8 name stored as its UTF-8 bytes",
       Utf8("1,山田,3Ａ,80"),
       TableEncoding::kUtf8,
       Utf8("山田"),
       Utf8("3Ａ"),
       1,
       80.0f,
       {true, true, false, false}},
      {"a UTF-8 name that the report would show converted", Utf8("1,山田,3A,80"),
       TableEncoding::kUtf8, Sjis("山田"), "3A", 1, 80.0f, kNone},
  };
  for (const Case& c : cases) {
    // Field by field, so that a failure names the field as well as the case.
    const Differences got = CompareRow(c);
    EXPECT_EQ(got.name, c.expected.name) << c.what;
    EXPECT_EQ(got.code, c.expected.code) << c.what;
    EXPECT_EQ(got.exam_number, c.expected.exam_number) << c.what;
    EXPECT_EQ(got.score, c.expected.score) << c.what;
  }
}

TEST(PupilReadingTest, ConversionKeepsItsSizeAndMarksWhatShiftJisLacks) {
  // Reused for both conversions: the first leaves encodable false, and the second must set it
  // again.
  Cp932Text text;
  ConvertToCp932("山田ⓐ", TableEncoding::kUtf8, text);
  EXPECT_FALSE(text.encodable);
  // The character without a code is left out, not replaced by a substitute; encodable is what
  // tells that the text is shorter than the source.
  EXPECT_EQ(text.view(), Sjis("山田"));

  const std::string long_utf8(100, 'x');
  // ASCII takes one byte per character in both encodings, so the full size is known to be 100
  // whatever the buffer holds. A caller tells a cut text from a whole one by complete().
  ConvertToCp932(long_utf8, TableEncoding::kUtf8, text);
  EXPECT_TRUE(text.encodable);
  EXPECT_EQ(text.size, 100u);  // counted whole, kept in part
  EXPECT_FALSE(text.complete());
}

}  // namespace
}  // namespace tw::checker_internal
