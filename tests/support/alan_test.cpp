// The full scanner of the test support, the plain reference for the
// program's fast first-value scan: the scanning rules case by case, and its
// arithmetic against the x87 extended type where there is one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/exact_float.h"
#include "support/long_double.h"
#include "support/scanner_model.h"
#include "textio/buffers.h"

namespace tw::testing {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

struct ScanResult {
  std::vector<ExactFloat> stored;  // the values the count says were stored
  bool rest_are_positive_zero;     // every slot past them holds +0.0
  std::int32_t count;
  std::int32_t end_position;
};

ScanResult ResultOf(const std::array<float, kMaxScannedValues>& values, std::int32_t count,
                    std::int32_t position) {
  ScanResult result{{}, true, count, position};
  const auto stored = static_cast<std::size_t>(std::clamp(count, 0, 10));
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i < stored) {
      result.stored.push_back({values[i]});
    } else if (std::bit_cast<std::uint32_t>(values[i]) != 0) {
      result.rest_are_positive_zero = false;
    }
  }
  return result;
}

ScanResult Scan(const std::string& text, std::int32_t start) {
  std::array<float, kMaxScannedValues> values;
  values.fill(99.0f);  // stale results must be overwritten
  std::int32_t count = -7;
  std::int32_t position = start;
  alan(position, MakeLine(text), values, count);
  return ResultOf(values, count, position);
}

ScanResult ReferenceScan(const std::string& text, std::int32_t start) {
  const FullScan scan = ModelScan(start, MakeLine(text));
  return ResultOf(scan.values, scan.count, scan.position);
}

// --- The scanning rules ---

struct ScanCase {
  std::string line;
  std::int32_t start;
  std::vector<ExactFloat> values;
  std::int32_t count;
  std::int32_t end_position;
};

void ExpectScans(const std::vector<ScanCase>& cases) {
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line \"" << c.line << "\" from " << c.start);
    const ScanResult result = Scan(c.line, c.start);
    EXPECT_EQ(result.stored, c.values);
    EXPECT_EQ(result.count, c.count);
    EXPECT_EQ(result.end_position, c.end_position);
    EXPECT_TRUE(result.rest_are_positive_zero);
  }
}

TEST(AlanTest, ReadsTheSampleLinesLikeTheLoaderDoes) {
  ExpectScans({
      // The date's second dot ends the scan; the name field gives the 0.
      {kLine1, 0, Exact({20119.0f, 0.0f}), 2, 23},
      {kLine1, 25, Exact({282.0f}), 1, 81},
      {kLine2, 0, Exact({22020.0f, 0.0f}), 2, 24},
      {kLine2, 26, Exact({231.0f}), 1, 81},
  });
}

TEST(AlanTest, AppliesTheByteRules) {
  ExpectScans({
      {"", 0, {}, 0, 81},
      {",5", 0, Exact({0.0f, 5.0f}), 2, 81},
      {"abc12", 0, Exact({12.0f}), 1, 81},
      {"12abc,7", 0, Exact({12.0f, 0.0f, 7.0f}), 3, 81},
      {"-", 0, Exact({-0.0f}), 1, 81},
      {"-,5", 0, Exact({-0.0f, 5.0f}), 2, 81},
      {"-00.0", 0, Exact({-0.0f}), 1, 81},
      {"-1", 0, Exact({-1.0f}), 1, 81},
      {".5", 0, Exact({0.5f}), 1, 81},
      {"5.", 0, Exact({5.0f}), 1, 81},
      {"1e5", 0, Exact({1.0f, 5.0f}), 2, 81},
      {"+5", 0, Exact({5.0f}), 1, 81},
      {"12-3", 0, Exact({12.0f, 3.0f}), 2, 81},
      {"--5", 0, Exact({-0.0f, 5.0f}), 2, 81},
      {"1 ,2", 0, Exact({1.0f, 0.0f, 2.0f}), 3, 81},
      {"  7   8", 0, Exact({7.0f, 8.0f}), 2, 81},
      {"1.2.3", 0, {}, 0, 4},
      {"4,1.2.3,9", 0, Exact({4.0f}), 1, 6},
      {"1,2,3,4,5,6,7,8,9,10,11,12", 0,
       Exact({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f}), 11, 24},
      // Zeros after the dot count as decimals.
      {"282.0 0.050", 0, Exact({282.0f, 0.05f}), 2, 81},
      // Shift_JIS text, full-width digits (82 4F..) and half-width katakana are
      // other bytes, including those whose low seven bits spell digits or dots.
      {kYamadaTaro + "7", 0, Exact({7.0f}), 1, 81},
      {"\x82\x50\x82\x51"
       "3",
       0, Exact({3.0f}), 1, 81},
      {"\xb1\xb2\xb3\xae\xad"
       "4",
       0, Exact({4.0f}), 1, 81},
      {"4\xb5", 0, Exact({4.0f}), 1, 81},
  });
}

TEST(AlanTest, ReadsNothingPastPosition80) {
  const std::string letters79(79, 'x');
  ExpectScans({
      // A number still going at the end of the line is dropped.
      {letters79 + "9", 0, {}, 0, 81},
      {std::string(78, ' ') + "12", 0, {}, 0, 81},
      {"3," + std::string(76, ' ') + "12", 0, Exact({3.0f}), 1, 81},
      // A number ended by the byte at position 80 is kept.
      {std::string(78, 'x') + "9 ", 0, Exact({9.0f}), 1, 81},
      {std::string(78, 'x') + "9,", 0, Exact({9.0f}), 1, 81},
      // Starting at a comma at position 80 scans nothing.
      {letters79 + ",", 80, {}, 0, 81},
      {letters79 + "5", 79, {}, 0, 81},
  });
}

TEST(AlanTest, OutOfRangeStartPositions) {
  ExpectScans({
      {"5 6", -3, Exact({5.0f, 6.0f}), 2, 81},  // before the line: from the start
      {"5 6", 81, {}, 0, 81},
      {"5 6", std::numeric_limits<std::int32_t>::max(), {}, 0, 81},
  });
}

// --- The arithmetic ---

TEST(AlanTest, RoundsEachDigitStepToSinglePrecision) {
  ExpectScans({
      {"66.7", 0, Exact({66.7f}), 1, 81},
      {"123456789", 0, Exact({123456792.0f}), 1, 81},  // 3 above
      {"16777216 16777217 16777219", 0, Exact({16777216.0f, 16777216.0f, 16777220.0f}), 3, 81},
      // Rounding at every step drifts from the nearest float to the whole
      // number (0x1.15eaecp+28 and 0x1.2ced32p+126).
      {"291417776", 0, Exact({0x1.15eaeap+28f}), 1, 81},
      {std::string("1").append(38, '0'), 0, Exact({0x1.2ced34p+126f}), 1, 81},
      // Between 2^53 and 2^64 the digit survives at extended precision but
      // would be lost at double precision (0x1.ffcf2ap+62, 0x1.099bbep+64).
      {"9219935181909378657", 0, Exact({0x1.ffcf2cp+62f}), 1, 81},
      {"19139099603082462819", 0, Exact({0x1.099bcp+64f}), 1, 81},
      {"340282346638528859811704183484516925440", 0, Exact({FLT_MAX}), 1, 81},
      // Beyond the float range the accumulator becomes and stays infinite,
      // and dividing it by a power of ten leaves it so.
      {std::string(39, '9'), 0, Exact({kInf}), 1, 81},
      {std::string("-").append(60, '9').append(".").append(10, '9'), 0, Exact({-kInf}), 1, 81},
  });
}

TEST(AlanTest, DividesByTheDecimalPowerOfTen) {
  ExpectScans({
      {"12345678.9", 0, Exact({12345679.0f}), 1, 81},
      {"-0.000001", 0, Exact({-0.000001f}), 1, 81},
      // Quotients below the normal range round once to subnormals or zero.
      {std::string(".").append(39, '0').append("1"), 0, Exact({0x1.16c2p-133f}), 1, 81},
      {std::string(".").append(44, '0').append("1"), 0, Exact({0x1p-149f}), 1, 81},
      {std::string(".").append(45, '0').append("8"), 0, Exact({0x1p-149f}), 1, 81},
      {std::string(".").append(45, '0').append("7"), 0, Exact({0.0f}), 1, 81},
      {std::string("-.").append(76, '0').append("1"), 0, Exact({-0.0f}), 1, 81},
  });
}

// --- Against the x87 extended type where there is one ---

TEST(AlanTest, WholeLinesMatchLongDoubleReference) {
  if (!LongDoubleIsExtended())
    GTEST_SKIP() << "outside the project: long double is not 80-bit extended on this processor";
  std::mt19937_64 engine(1986);
  for (int i = 0; i < 20000; ++i) {
    const std::string line = RandomScanLine(engine);
    const auto start = static_cast<std::int32_t>(engine() % 81);
    const ScanResult expected = ReferenceScan(line, start);
    const ScanResult actual = Scan(line, start);
    ASSERT_EQ(actual.stored, expected.stored) << "line \"" << line << "\" from " << start;
    ASSERT_EQ(actual.count, expected.count) << "line \"" << line << "\" from " << start;
    ASSERT_EQ(actual.end_position, expected.end_position)
        << "line \"" << line << "\" from " << start;
    ASSERT_TRUE(actual.rest_are_positive_zero);
  }
}

}  // namespace
}  // namespace tw::testing
