/*
 * Renders integers and floats into fixed-width text fields and compares them with hand-written
 * expectations and with a second rendering built on printf. The float tests pin chosen values,
 * check the printf-based rendering itself on known ties, and then use it as the yardstick over
 * ties, a sweep of bit patterns and random values. A field holds right-aligned text at its full
 * width or, where the text does not fit, nothing but asterisks.
 */
#include "layout/fields.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace tw {
namespace {

// The result is copied into a string while the local buffer is still alive, so callers hold text
// of their own.
std::string Integer(std::int32_t value, int width) {
  FieldBuffer out;
  return std::string(RenderInteger(value, width, out));
}

// Left to its defaults it renders F6.2: three columns before the point, one for the point and two
// after it.
std::string Real(float value, int width = 6, int decimals = 2) {
  FieldBuffer out;
  return std::string(RenderReal(value, width, decimals, out));
}

struct IntegerCase {
  std::int32_t value;
  int width;
  const char* field;
};

// A sign counts against the width: -999 fills four columns, while -1000 needs five and turns a
// width of 4 into asterisks. The smallest int32 has a magnitude, 2147483648, that int32 itself
// cannot hold, so a renderer that negated the value in place would overflow.
TEST(IntegerFieldsTest, RightAlignsDigitsAndSignOrFillsWithAsterisks) {
  const IntegerCase cases[] = {
      {20119, 7, "  20119"},
      {-42, 5, "  -42"},
      {0, 3, "  0"},
      {-999, 4, "-999"},
      {-1000, 4, "****"},
      {12, 1, "*"},
      {9, 1, "9"},
      {-1, 1, "*"},  // the sign needs a column of its own
      {9999999, 7, "9999999"},
      {10000000, 7, "*******"},
      {std::numeric_limits<std::int32_t>::max(), 10, "2147483647"},
      {std::numeric_limits<std::int32_t>::min(), 11, "-2147483648"},
      {std::numeric_limits<std::int32_t>::min(), 10, "**********"},
      {std::numeric_limits<std::int32_t>::min(), 15, "    -2147483648"},
  };
  for (const IntegerCase& c : cases) {
    EXPECT_EQ(Integer(c.value, c.width), c.field) << c.value << " in I" << c.width;
  }
}

struct RealCase {
  float value;
  const char* field;
};

// Rounding works on the binary value a float holds, not on the decimal written here. 0.125 is
// exactly 12.5 hundredths and goes to the even 12, while 2.675f is stored slightly below the tie
// and gives 2.67. A negative value that rounds to zero keeps its sign.
TEST(RealFieldsTest, F62RoundsTheStoredValueTiesToEven) {
  const RealCase cases[] = {
      {282.0f, "282.00"},
      {73.5f, " 73.50"},
      {0.5f, "  0.50"},
      {0.0f, "  0.00"},
      {-0.0f, " -0.00"},
      {-0.004f, " -0.00"},
      {-0.006f, " -0.01"},
      {-1.0f, " -1.00"},
      {-99.99f, "-99.99"},
      {-100.0f, "******"},
      {0.125f, "  0.12"},
      {82.375f, " 82.38"},
      {2.675f, "  2.67"},
      {12.345f, " 12.35"},
      {999.995f, "999.99"},
      {1000.0f, "******"},
      // Rounding that carries into a new integer digit.
      {0.375f, "  0.38"},
      {9.995f, "  9.99"},
      {99.996f, "100.00"},
      {999.996f, "******"},
      {-99.996f, "******"},
      {-99.994f, "-99.99"},
      {1e-30f, "  0.00"},
      {-1e-45f, " -0.00"},
  };
  for (const RealCase& c : cases) {
    // Hexfloat shows the exact stored value on failure, where a short decimal could hide on which
    // side of a tie it lies.
    EXPECT_EQ(Real(c.value), c.field) << std::hexfloat << c.value;
  }
}

// The sign of a NaN is dropped, that of an infinity is kept. The largest finite floats must
// overflow into asterisks and not read as Inf.
TEST(RealFieldsTest, ValuesThatAreNotNumbersOrInfinite) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(Real(std::numeric_limits<float>::quiet_NaN()), "   NaN");
  EXPECT_EQ(Real(-std::numeric_limits<float>::quiet_NaN()), "   NaN");
  EXPECT_EQ(Real(kInf), "   Inf");
  EXPECT_EQ(Real(-kInf), "  -Inf");
  EXPECT_EQ(Real(std::numeric_limits<float>::max()), "******");
  EXPECT_EQ(Real(std::numeric_limits<float>::lowest()), "******");
}

TEST(RealFieldsTest, LeadingZeroOnlyWhenAColumnIsLeft) {
  EXPECT_EQ(Real(0.5f, 3, 2), ".50");
  EXPECT_EQ(Real(-0.5f, 4, 2), "-.50");
  EXPECT_EQ(Real(-0.5f, 5, 2), "-0.50");
  EXPECT_EQ(Real(0.25f, 2, 0), "0.");
  EXPECT_EQ(Real(2.5f, 2, 0), "2.");  // a tie, to the even neighbour
  EXPECT_EQ(Real(3.5f, 2, 0), "4.");
}

// An independent rendering: the C library's printf of the float's exact
// value (converting to double is exact), reshaped by the field rules.
std::string Reference(float value, int width, int decimals) {
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
  std::string digits = text;
  const bool negative = digits[0] == '-';
  if (negative) digits.erase(0, 1);
  if (digits[0] == '0' && digits[1] == '.') digits.erase(0, 1);  // no integer digits
  // Without decimals printf writes neither a point nor an empty integer part, so a bare "0" is
  // emptied and the point added: 0 becomes ".".
  if (decimals == 0 && digits == "0") digits.clear();
  if (decimals == 0) digits += '.';
  int blanks = width - (negative ? 1 : 0) - static_cast<int>(digits.size());
  if (blanks < 0) return std::string(static_cast<std::size_t>(width), '*');
  // The leading zero takes a spare blank. For -0.5 in F5.2, 5 - 1 - 3 leaves one blank, giving
  // "-0.50"; in F4.2 none is left, giving "-.50".
  const bool zero = digits[0] == '.' && blanks >= 1;
  if (zero) --blanks;
  return std::string(static_cast<std::size_t>(blanks), ' ') + (negative ? "-" : "") +
         (zero ? "0" : "") + digits;
}

// The brute-force check below is only worth something if printf rounds the
// exact binary value to the nearest and exact ties to even; make sure of it.
TEST(RealFieldsTest, ReferenceRoundsExactValuesTiesToEven) {
  EXPECT_EQ(Reference(0.125f, 6, 2), "  0.12");
  EXPECT_EQ(Reference(0.375f, 6, 2), "  0.38");
  EXPECT_EQ(Reference(0.625f, 6, 2), "  0.62");
  EXPECT_EQ(Reference(82.375f, 6, 2), " 82.38");
  EXPECT_EQ(Reference(2.675f, 6, 2), "  2.67");   // 2.67499995...
  EXPECT_EQ(Reference(12.345f, 6, 2), " 12.35");  // 12.3450002...
  // The next float above the tie is no longer a tie, so it must round up.
  EXPECT_EQ(Reference(std::nextafter(0.125f, 1.0f), 6, 2), "  0.13");
  EXPECT_EQ(Reference(-0.004f, 6, 2), " -0.00");
  EXPECT_EQ(Reference(0.5f, 6, 0), "    0.");
  EXPECT_EQ(Reference(2.5f, 6, 0), "    2.");
}

void ExpectSameAsReference(float value, int width, int decimals) {
  // A failed ASSERT leaves only this helper, so the loops that call it go on to their next value.
  ASSERT_EQ(Real(value, width, decimals), Reference(value, width, decimals))
      << std::hexfloat << value << " in F" << width << "." << decimals;
}

TEST(RealFieldsTest, F62MatchesReferenceAtEveryTieAndItsNeighbours) {
  // The exact ties of two decimals are the odd multiples of 1/8.
  for (int eighths = -808; eighths <= 8008; ++eighths) {
    // Division by 8 is exact in binary. The range, -101 to 1001, runs past what F6.2 can hold at
    // both ends, so overflow is compared too.
    const float tie = static_cast<float>(eighths) / 8.0f;
    ExpectSameAsReference(tie, 6, 2);
    ExpectSameAsReference(std::nextafter(tie, -2000.0f), 6, 2);
    ExpectSameAsReference(std::nextafter(tie, 2000.0f), 6, 2);
  }
}

TEST(RealFieldsTest, F62MatchesReferenceOverASweepOfFloats) {
  // Every 1009th float between -101 and 1001, the tiny ones included.
  const std::uint32_t top = std::bit_cast<std::uint32_t>(1001.0f);
  const std::uint32_t bottom = std::bit_cast<std::uint32_t>(101.0f);
  // Bit patterns of non-negative floats rise with their values, so counting up from 0 walks from
  // zero through the tiniest floats to 1001. Negative values come from flipping the sign, up to a
  // magnitude of 101.
  for (std::uint32_t bits = 0; bits <= top; bits += 1009) {
    ExpectSameAsReference(std::bit_cast<float>(bits), 6, 2);
    if (bits <= bottom) ExpectSameAsReference(-std::bit_cast<float>(bits), 6, 2);
  }
}

TEST(RealFieldsTest, OtherFieldShapesMatchReferenceOnRandomFloats) {
  std::mt19937 random(20260101);
  std::uniform_int_distribution<std::uint32_t> any_bits;
  for (int width = 1; width <= layout::kMaxFieldWidth; ++width) {
    for (int decimals = 0; decimals < width && decimals <= layout::kMaxDecimals; ++decimals) {
      // The columns left for integer digits set the limit: F6.2 has three, so values run to 1000.
      // Negative ones may still overflow, as the sign takes a column.
      const double limit = std::pow(10.0, width - 1 - decimals);
      std::uniform_real_distribution<float> in_range(static_cast<float>(-limit),
                                                     static_cast<float>(limit));
      for (int i = 0; i < 2000; ++i) {
        ExpectSameAsReference(in_range(random), width, decimals);
        const float any = std::bit_cast<float>(any_bits(random));
        // Infinities and NaNs are skipped because the reference only reshapes digits; they have a
        // test of their own.
        if (std::isfinite(any)) ExpectSameAsReference(any, width, decimals);
      }
    }
  }
}

}  // namespace
}  // namespace tw
