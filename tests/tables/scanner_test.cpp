#include "tables/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/exact_float.h"
#include "support/long_double.h"
#include "support/scanner_model.h"
#include "tables/extended_float.h"
#include "textio/buffers.h"

namespace tw {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

using ::tw::testing::ExactFloat;
using ::tw::testing::kLine1;
using ::tw::testing::kLine2;
using ::tw::testing::MakeLine;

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

using ::tw::testing::LongDoubleDigitStep;
using ::tw::testing::LongDoubleFinish;
using ::tw::testing::LongDoubleIsExtended;

// Non-negative integer floats spread over the whole range up to 2^128,
// every significand pattern equally likely.
float RandomAccumulator(std::mt19937_64& engine) {
  const auto significand = static_cast<float>(engine() % (std::uint64_t{1} << 24));
  return std::ldexp(significand, static_cast<int>(engine() % 105));
}

TEST(ScannerOracleTest, DigitStepsMatchLongDouble) {
  if (!LongDoubleIsExtended())
    GTEST_SKIP() << "outside the project: long double is not 80-bit extended on this processor";
  std::mt19937_64 engine(22020);
  for (int i = 0; i < 50000; ++i) {
    const float accumulator = RandomAccumulator(engine);
    for (std::int32_t digit = 0; digit <= 9; ++digit) {
      ASSERT_EQ(ExactFloat{NextAccumulator(accumulator, digit)},
                ExactFloat{LongDoubleDigitStep(accumulator, digit)})
          << std::hexfloat << accumulator << " digit " << digit;
    }
  }
}

TEST(ScannerOracleTest, FinishingStepsMatchLongDouble) {
  if (!LongDoubleIsExtended())
    GTEST_SKIP() << "outside the project: long double is not 80-bit extended on this processor";
  std::mt19937_64 engine(282);
  for (int i = 0; i < 3000; ++i) {
    const float accumulator = i == 0 ? 0.0f : RandomAccumulator(engine);
    const bool negative = (i % 2) != 0;
    for (std::int32_t decimals = 0; decimals <= 80; ++decimals) {
      ASSERT_EQ(ExactFloat{FinishedValue(accumulator, negative, decimals)},
                ExactFloat{LongDoubleFinish(accumulator, negative, decimals)})
          << std::hexfloat << accumulator << " negative " << negative << " decimals " << decimals;
    }
  }
}

// The loader only needs the first value of a scan and stops there.
TEST(FirstScannedValueTest, IsTheFirstValueAlanStores) {
  std::mt19937_64 engine(20119);
  for (int i = 0; i < 20000; ++i) {
    const std::string line = testing::RandomScanLine(engine);
    const auto start = static_cast<std::int32_t>(engine() % 83) - 1;
    std::array<float, testing::kMaxScannedValues> values;
    std::int32_t count = 0;
    std::int32_t position = start;
    testing::alan(position, MakeLine(line), values, count);
    const ExactFloat expected{values[0]};  // 0.0 when the scan stored none
    ASSERT_EQ(ExactFloat{FirstScannedValue(start, MakeLine(line))}, expected)
        << "line \"" << line << "\" from " << start;
  }
  EXPECT_EQ(ExactFloat{FirstScannedValue(0, MakeLine(kLine1))}, ExactFloat{20119.0f});
  EXPECT_EQ(ExactFloat{FirstScannedValue(25, MakeLine(kLine1))}, ExactFloat{282.0f});
  EXPECT_EQ(ExactFloat{FirstScannedValue(0, MakeLine("1.2.3, 4"))}, ExactFloat{0.0f});
  EXPECT_EQ(ExactFloat{FirstScannedValue(0, MakeLine(std::string(80, '7')))}, ExactFloat{0.0f});
}

}  // namespace
}  // namespace tw
