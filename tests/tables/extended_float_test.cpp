#include "tables/extended_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "support/long_double.h"

namespace tw {
namespace {

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

ExtendedFloat PowerOfTwo(std::int32_t exponent) { return {kTop, exponent - 63}; }

// --- Fixed cases: these hold on every platform. ---

TEST(ExtendedFloatTest, FloatsConvertExactlyBothWays) {
  const float samples[] = {0.0f,
                           1.0f,
                           66.7f,
                           16777215.0f,
                           std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::denorm_min(),
                           std::ldexp(3.0f, -140)};
  for (const float sample : samples) {
    SCOPED_TRACE(sample);
    const ExtendedFloat extended = ExtendedFromFloat(sample);
    if (sample != 0.0f) {
      EXPECT_NE(extended.significand & kTop, 0u);
    }
    EXPECT_EQ(Bits(RoundToFloat(extended)), Bits(sample));
  }
}

TEST(ExtendedFloatTest, AddRoundsToNearestEven) {
  const ExtendedFloat two_to_64 = PowerOfTwo(64);
  // Above 2^64 the spacing is 2, so adding 1 is a tie.
  EXPECT_EQ(ExtendedAdd(two_to_64, ExtendedFromInteger(1)).significand, kTop);
  const ExtendedFloat odd = {kTop | 1, 1};  // 2^64 + 2
  const ExtendedFloat up = ExtendedAdd(odd, ExtendedFromInteger(1));
  EXPECT_EQ(up.significand, kTop | 2);
  EXPECT_EQ(up.exponent, 1);
  // Far below half the spacing: only sticky, rounds down.
  EXPECT_EQ(ExtendedAdd(two_to_64, PowerOfTwo(-200)).significand, kTop);
  // Carry out of the top bit renormalizes.
  const ExtendedFloat carried =
      ExtendedAdd(ExtendedFromInteger(~std::uint64_t{0}), ExtendedFromInteger(1));
  EXPECT_EQ(carried.significand, kTop);
  EXPECT_EQ(carried.exponent, 1);
}

TEST(ExtendedFloatTest, MultiplyAndDivideRound) {
  const ExtendedFloat all_ones = ExtendedFromInteger(~std::uint64_t{0});
  // (2^64 - 1)^2 = 2^128 - 2^65 + 1: the 1 is dropped.
  const ExtendedFloat square = ExtendedMultiply(all_ones, all_ones);
  EXPECT_EQ(square.significand, ~std::uint64_t{1});
  EXPECT_EQ(square.exponent, 64);

  const ExtendedFloat third = ExtendedDivide(ExtendedFromInteger(1), ExtendedFromInteger(3));
  EXPECT_EQ(third.significand, 0xAAAA'AAAA'AAAA'AAABu);  // ...1010|1010 rounds up
  EXPECT_EQ(third.exponent, -65);
  const ExtendedFloat two_thirds = ExtendedDivide(ExtendedFromInteger(2), ExtendedFromInteger(3));
  EXPECT_EQ(two_thirds.significand, 0xAAAA'AAAA'AAAA'AAABu);
  EXPECT_EQ(two_thirds.exponent, -64);
  EXPECT_EQ(ExtendedDivide(ExtendedFromInteger(0), ExtendedFromInteger(3)).significand, 0u);
}

TEST(ExtendedFloatTest, PowersOfTenByRepeatedSquaring) {
  struct Case {
    std::int32_t k;
    ExtendedFloat power;
  };
  const Case cases[] = {
      {0, {kTop, -63}},
      {1, {0xA000'0000'0000'0000u, -60}},
      // 10^27 is the largest power that fits a 64-bit significand exactly.
      {27, {0xCECB'8F27'F420'0F3Au, 26}},
      // Past it the rounded squares make the result one unit off the
      // correctly rounded power (...305 for 10^33), and off a power built by
      // multiplying by ten k times (...C71B for 10^43, ...AB17 for 10^74).
      {33, {0xC537'1912'364C'E306u, 46}},
      {43, {0xE596'B7B0'C643'C71Au, 79}},
      {65, {0xF316'271C'7FC3'908Au, 152}},
      {74, {0xE264'589A'4DCD'AB14u, 182}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    const ExtendedFloat power = ExtendedPowerOfTen(c.k);
    EXPECT_EQ(power.significand, c.power.significand);
    EXPECT_EQ(power.exponent, c.power.exponent);
  }
}

TEST(ExtendedFloatTest, RoundToFloatHandlesTiesSubnormalsAndOverflow) {
  struct Case {
    ExtendedFloat value;
    float expected;
  };
  const std::uint64_t float_tie = std::uint64_t{1} << 39;  // half a float unit in a significand
  const Case cases[] = {
      {{kTop | float_tie, 0}, 0x1p63f},                                     // tie, even: down
      {{kTop | (float_tie * 3), 0}, 0x1.000004p63f},                        // tie, odd: up
      {{kTop | float_tie | 1, 0}, 0x1.000002p63f},                          // above tie
      {{~std::uint64_t{0}, 0}, 0x1p64f},                                    // up into next binade
      {{kTop, -150 - 63}, 0.0f},                                            // 2^-150: tie to 0
      {{kTop | 1, -150 - 63}, std::numeric_limits<float>::denorm_min()},    // just above
      {{kTop | (kTop >> 1), -149 - 63}, 0x1p-148f},                         // 1.5 quanta: to 2
      {{~std::uint64_t{0}, -127 - 63}, std::numeric_limits<float>::min()},  // up into normals
      {{kTop, -400}, 0.0f},
      // FLT_MAX + half a unit is a tie that rounds to 2^128, so overflows.
      {{~(float_tie - 1), 64}, std::numeric_limits<float>::infinity()},
      {{~(float_tie - 1) - 1, 64}, std::numeric_limits<float>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << std::hex << c.value.significand << " p" << std::dec << c.value.exponent);
    EXPECT_EQ(Bits(RoundToFloat(c.value)), Bits(c.expected));
  }
}

// --- Differential checks against the x87 extended type where there is one. ---

using ::tw::testing::LongDoubleIsExtended;

long double ToLongDouble(ExtendedFloat value) {
  return std::ldexp(static_cast<long double>(value.significand), value.exponent);
}

// Random significands biased toward the patterns where rounding goes wrong:
// long runs of zeros or ones in the low bits, and exact ties.
class SignificandSource {
 public:
  ExtendedFloat Next(std::int32_t min_exponent, std::int32_t max_exponent) {
    std::uint64_t significand = engine_() | kTop;
    const auto low_bits = static_cast<int>(engine_() % 64);
    const std::uint64_t low_mask = (std::uint64_t{1} << low_bits) - 1;
    switch (engine_() % 4) {
      case 0:
        significand &= ~low_mask;
        break;
      case 1:
        significand |= low_mask;
        break;
      default:
        break;
    }
    const auto span = static_cast<std::uint64_t>(max_exponent - min_exponent + 1);
    return {significand, min_exponent + static_cast<std::int32_t>(engine_() % span)};
  }
  std::uint64_t Raw() { return engine_(); }

 private:
  std::mt19937_64 engine_{20119};
};

TEST(ExtendedFloatOracleTest, ArithmeticMatchesLongDouble) {
  if (!LongDoubleIsExtended())
    GTEST_SKIP() << "outside the project: long double is not 80-bit extended on this processor";
  SignificandSource source;
  for (int i = 0; i < 50000; ++i) {
    const ExtendedFloat a = source.Next(-100, 100);
    // Exponent gaps from none to well past the 128-bit window of the adder.
    const ExtendedFloat b = source.Next(a.exponent - 140, a.exponent + 2);
    const long double la = ToLongDouble(a);
    const long double lb = ToLongDouble(b);
    SCOPED_TRACE(::testing::Message()
                 << std::hex << a.significand << "p" << std::dec << a.exponent << " " << std::hex
                 << b.significand << "p" << std::dec << b.exponent);
    ASSERT_EQ(ToLongDouble(ExtendedAdd(a, b)), la + lb);
    ASSERT_EQ(ToLongDouble(ExtendedMultiply(a, b)), la * lb);
    ASSERT_EQ(ToLongDouble(ExtendedDivide(a, b)), la / lb);
    ASSERT_EQ(ToLongDouble(ExtendedDivide(b, a)), lb / la);
  }
}

TEST(ExtendedFloatOracleTest, PowersOfTenMatchLongDoubleSquaring) {
  if (!LongDoubleIsExtended())
    GTEST_SKIP() << "outside the project: long double is not 80-bit extended on this processor";
  for (std::int32_t k = 0; k <= 100; ++k) {
    long double power = 1.0L;
    long double square = 10.0L;
    for (std::int32_t bits = k; bits != 0; bits >>= 1) {
      if ((bits & 1) != 0) power *= square;
      square *= square;
    }
    EXPECT_EQ(ToLongDouble(ExtendedPowerOfTen(k)), power) << "k = " << k;
  }
}

TEST(ExtendedFloatOracleTest, RoundToFloatMatchesLongDoubleConversion) {
  if (!LongDoubleIsExtended())
    GTEST_SKIP() << "outside the project: long double is not 80-bit extended on this processor";
  SignificandSource source;
  for (int i = 0; i < 50000; ++i) {
    // From below the subnormals to past the top of the float range.
    const ExtendedFloat value = source.Next(-240, 70);
    const auto expected = static_cast<float>(ToLongDouble(value));
    ASSERT_EQ(Bits(RoundToFloat(value)), Bits(expected))
        << std::hex << value.significand << "p" << std::dec << value.exponent;
  }
}

}  // namespace
}  // namespace tw
