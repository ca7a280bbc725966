#include "tables/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/long_double.h"
#include "support/padded.h"
#include "tables/extended_float.h"
#include "textio/buffers.h"

namespace tw {
namespace {

// Shift_JIS bytes of the sample names: 8 and 10 bytes, none of them meaningful.
const std::string kYamadaTaro = "\x8e\x52\x93\x63\x91\xbe\x98\x59";
const std::string kSatoHanako = "\x8d\xb2\x93\xa1\x82\xcd\x82\xc8\x82\xb1";
const std::string kLine1 = "20119," + kYamadaTaro + ",1986.12.2, 282.0";
const std::string kLine2 = "22020," + kSatoHanako + ",1986.8.2, 231";

constexpr float kInf = std::numeric_limits<float>::infinity();

LineBuffer MakeLine(const std::string& text) { return ::tw::testing::Padded<LineBuffer>(text); }

// A float compared bit for bit, so that -0.0 differs from 0.0.
struct ExactFloat {
  float value;
  bool operator==(const ExactFloat& other) const {
    return std::bit_cast<std::uint32_t>(value) == std::bit_cast<std::uint32_t>(other.value);
  }
};
void PrintTo(const ExactFloat& f, std::ostream* os) {
  *os << std::hexfloat << f.value << std::defaultfloat << " (" << f.value << ")";
}

std::vector<ExactFloat> Exact(std::initializer_list<float> values) {
  std::vector<ExactFloat> result;
  for (const float v : values) result.push_back({v});
  return result;
}

struct CommaResult {
  std::array<std::int32_t, 5> positions;
  std::int32_t count;
};

CommaResult Commas(const std::string& text) {
  CommaResult result;
  result.positions.fill(-7);  // stale results must be overwritten
  result.count = -7;
  ncomma(MakeLine(text), result.positions, result.count);
  return result;
}

struct ScanResult {
  std::vector<ExactFloat> stored;  // the values the count says were stored
  bool rest_are_positive_zero;     // every slot past them holds +0.0
  std::int32_t count;
  std::int32_t end_position;
};

ScanResult Scan(const std::string& text, std::int32_t start) {
  std::array<float, 10> values;
  values.fill(99.0f);  // stale results must be overwritten
  std::int32_t count = -7;
  std::int32_t position = start;
  alan(position, MakeLine(text), values, count);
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

// --- ncomma ---

TEST(NcommaTest, FindsTheFirstFiveCommas) {
  struct Case {
    std::string line;
    std::array<std::int32_t, 5> positions;
    std::int32_t count;
  };
  const Case cases[] = {
      {kLine1, {6, 15, 25, 0, 0}, 3},
      {kLine2, {6, 17, 26, 0, 0}, 3},
      {"", {0, 0, 0, 0, 0}, 0},
      {"abc 12.5", {0, 0, 0, 0, 0}, 0},
      {"1,2", {2, 0, 0, 0, 0}, 1},
      {",,,,,", {1, 2, 3, 4, 5}, 5},
      // The sixth comma stops the scan; its position is not kept.
      {"a,b,c,d,e,f,g", {2, 4, 6, 8, 10}, 6},
      {",,,,,,,,,,,,", {1, 2, 3, 4, 5}, 6},
      // Full-width commas are the bytes 81 43: not commas.
      {"1\x81\x43"
       "A\x81\x43"
       "B\x81\x43"
       "3",
       {0, 0, 0, 0, 0},
       0},
      // A header of Japanese words (受験番号,氏名,生年月日,得点).
      {"\x8e\xf3\x8c\xb1\x94\xd4\x8d\x86,\x8e\x81\x96\xbc,\x90\xb6\x94\x4e\x8c\x8e\x93\xfa,"
       "\x93\xbe\x93\x5f",
       {9, 14, 23, 0, 0},
       3},
      {std::string(79, 'x') + ",", {80, 0, 0, 0, 0}, 1},
      // Bytes that equal a comma in their low seven bits are not commas.
      {"\xac\xac\xac", {0, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const CommaResult result = Commas(c.line);
    EXPECT_EQ(result.positions, c.positions);
    EXPECT_EQ(result.count, c.count);
  }
}

// --- alan: the scanning rules ---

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

// --- alan: the arithmetic ---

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

TEST(ScannerArithmeticTest, DigitStepRoundsTwiceForHugeAccumulators) {
  // 10 x acc + digit is first rounded to 64 bits, which turns the digit into
  // an exact float tie that then goes to even; one rounding would go up.
  EXPECT_EQ(ExactFloat{NextAccumulator(std::ldexp(10199394.0f, 101), 2)},
            ExactFloat{0x1.851374p+127f});
  EXPECT_EQ(ExactFloat{NextAccumulator(std::ldexp(15952532.0f, 64), 3)},
            ExactFloat{0x1.304538p+91f});
  EXPECT_EQ(ExactFloat{NextAccumulator(kInf, 0)}, ExactFloat{kInf});
  EXPECT_EQ(ExactFloat{NextAccumulator(FLT_MAX, 0)}, ExactFloat{kInf});
}

TEST(ScannerArithmeticTest, FinishingAppliesTheSign) {
  EXPECT_EQ(ExactFloat{FinishedValue(0.0f, true, 0)}, ExactFloat{-0.0f});
  EXPECT_EQ(ExactFloat{FinishedValue(0.0f, false, 3)}, ExactFloat{0.0f});
  EXPECT_EQ(ExactFloat{FinishedValue(2820.0f, true, 1)}, ExactFloat{-282.0f});
  EXPECT_EQ(ExactFloat{FinishedValue(kInf, true, 5)}, ExactFloat{-kInf});
}

// The finishing step takes a shortcut through double precision where it
// provably gives the same bits; hold it against the extended-precision
// route alone, on every platform, for the decimal counts it covers.
TEST(ScannerArithmeticTest, FinishingShortcutMatchesTheExtendedRoute) {
  std::mt19937_64 engine(2026);
  const auto extended_route = [](float accumulator, std::int32_t decimals) {
    return RoundToFloat(
        ExtendedDivide(ExtendedFromFloat(accumulator), ExtendedPowerOfTen(decimals)));
  };
  for (int i = 0; i < 200000; ++i) {
    // Mostly what tables hold (a few digits), then anything up to 2^128.
    const float accumulator = i % 4 != 0 ? static_cast<float>(engine() % 100000000)
                                         : std::ldexp(static_cast<float>(engine() % (1u << 24)),
                                                      static_cast<int>(engine() % 105));
    const auto decimals = static_cast<std::int32_t>(1 + engine() % 24);
    ASSERT_EQ(ExactFloat{FinishedValue(accumulator, false, decimals)},
              ExactFloat{extended_route(accumulator, decimals)})
        << std::hexfloat << accumulator << " decimals " << decimals;
  }
}

// --- Differential checks against the x87 extended type where there is one. ---

using ::tw::testing::LongDoubleIsExtended;

float ReferenceDigitStep(float accumulator, std::int32_t digit) {
  return static_cast<float>(10.0L * accumulator + digit);
}

float ReferenceFinish(float accumulator, float sign, std::int32_t decimals) {
  long double power = 1.0L;
  long double square = 10.0L;
  for (std::int32_t bits = decimals; bits != 0; bits >>= 1) {
    if ((bits & 1) != 0) power *= square;
    square *= square;
  }
  return static_cast<float>(static_cast<long double>(sign * accumulator) / power);
}

// The scanning rules written out step by step, with long double arithmetic.
ScanResult ReferenceScan(const std::string& text, std::int32_t start) {
  const LineBuffer line = MakeLine(text);
  std::array<float, 10> values{};
  std::int32_t count = 0;
  std::int32_t position = start;
  float accumulator = 0.0f;
  float sign = 1.0f;
  std::int32_t dots = 0;
  std::int32_t decimals = 0;
  std::int32_t characters = 0;
  const auto result = [&] {
    ScanResult r{{}, true, count, position};
    for (std::int32_t i = 0; i < std::min(count, 10); ++i) r.stored.push_back({values[i]});
    return r;
  };
  while (true) {
    ++position;
    if (position > 80) return result();
    const auto byte = static_cast<unsigned char>(line[position - 1]);
    const bool finishes = byte == ',' || (byte == ' ' && characters > 0) ||
                          (characters > 0 && !(byte >= '0' && byte <= '9') && byte != '.');
    if (finishes) {
      ++count;
      if (count > 10) return result();
      values[count - 1] = ReferenceFinish(accumulator, sign, decimals);
      accumulator = 0.0f;
      sign = 1.0f;
      dots = decimals = characters = 0;
    } else if (byte >= '0' && byte <= '9') {
      if (dots == 1) ++decimals;
      accumulator = ReferenceDigitStep(accumulator, byte - '0');
      ++characters;
    } else if (byte == '.') {
      if (++dots > 1) return result();
      ++characters;
    } else if (byte == '-') {
      sign = -1.0f;
      ++characters;
    }
  }
}

// Non-negative integer floats spread over the whole range up to 2^128,
// every significand pattern equally likely.
float RandomAccumulator(std::mt19937_64& engine) {
  const auto significand = static_cast<float>(engine() % (std::uint64_t{1} << 24));
  return std::ldexp(significand, static_cast<int>(engine() % 105));
}

TEST(ScannerOracleTest, DigitStepsMatchLongDouble) {
  if (!LongDoubleIsExtended()) GTEST_SKIP() << "long double is not 80-bit extended here";
  std::mt19937_64 engine(22020);
  for (int i = 0; i < 50000; ++i) {
    const float accumulator = RandomAccumulator(engine);
    for (std::int32_t digit = 0; digit <= 9; ++digit) {
      ASSERT_EQ(ExactFloat{NextAccumulator(accumulator, digit)},
                ExactFloat{ReferenceDigitStep(accumulator, digit)})
          << std::hexfloat << accumulator << " digit " << digit;
    }
  }
}

TEST(ScannerOracleTest, FinishingStepsMatchLongDouble) {
  if (!LongDoubleIsExtended()) GTEST_SKIP() << "long double is not 80-bit extended here";
  std::mt19937_64 engine(282);
  for (int i = 0; i < 3000; ++i) {
    const float accumulator = i == 0 ? 0.0f : RandomAccumulator(engine);
    const bool negative = (i % 2) != 0;
    for (std::int32_t decimals = 0; decimals <= 80; ++decimals) {
      ASSERT_EQ(ExactFloat{FinishedValue(accumulator, negative, decimals)},
                ExactFloat{ReferenceFinish(accumulator, negative ? -1.0f : 1.0f, decimals)})
          << std::hexfloat << accumulator << " negative " << negative << " decimals " << decimals;
    }
  }
}

// Lines built from runs of digits (up to 80 long), separators, signs, dots
// and multibyte text, scanned from random starting positions.
std::string RandomLine(std::mt19937_64& engine) {
  static const std::string kSingles[] = {",", " ", ".", "-", "a", "\x82\xcd", "\xb1", "  "};
  std::string line;
  while (line.size() < 80) {
    if (engine() % 2 == 0) {
      const std::size_t run = 1 + engine() % ((engine() % 8 == 0) ? 80 : 12);
      for (std::size_t i = 0; i < run; ++i) line += static_cast<char>('0' + engine() % 10);
    } else {
      line += kSingles[engine() % std::size(kSingles)];
    }
  }
  return line.substr(0, 80);
}

// The loader only needs the first value of a scan and stops there.
TEST(FirstScannedValueTest, IsTheFirstValueAlanStores) {
  std::mt19937_64 engine(20119);
  for (int i = 0; i < 20000; ++i) {
    const std::string line = RandomLine(engine);
    const auto start = static_cast<std::int32_t>(engine() % 83) - 1;
    const ScanResult scan = Scan(line, start);
    const ExactFloat expected = scan.stored.empty() ? ExactFloat{0.0f} : scan.stored.front();
    ASSERT_EQ(ExactFloat{FirstScannedValue(start, MakeLine(line))}, expected)
        << "line \"" << line << "\" from " << start;
  }
  EXPECT_EQ(ExactFloat{FirstScannedValue(0, MakeLine(kLine1))}, ExactFloat{20119.0f});
  EXPECT_EQ(ExactFloat{FirstScannedValue(25, MakeLine(kLine1))}, ExactFloat{282.0f});
  EXPECT_EQ(ExactFloat{FirstScannedValue(0, MakeLine("1.2.3, 4"))}, ExactFloat{0.0f});
  EXPECT_EQ(ExactFloat{FirstScannedValue(0, MakeLine(std::string(80, '7')))}, ExactFloat{0.0f});
}

TEST(ScannerOracleTest, WholeLinesMatchLongDoubleReference) {
  if (!LongDoubleIsExtended()) GTEST_SKIP() << "long double is not 80-bit extended here";
  std::mt19937_64 engine(1986);
  for (int i = 0; i < 20000; ++i) {
    const std::string line = RandomLine(engine);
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
}  // namespace tw
