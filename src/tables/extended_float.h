// Software model of 80-bit extended-precision arithmetic (64-bit significand)
// for the non-negative values the number scanner works with.
//
// The scanner's numbers must come out bit for bit the same on every compiler
// and platform, including those whose `long double` is only 64 bits wide, so
// nothing here touches floating-point hardware except to read and build
// `float` bit patterns.
//
// Promises:
// - Every operation rounds its exact result once to a 64-bit significand,
//   to nearest with ties to even, as the x87 unit does at full precision.
//   The exponent range is wide enough that no operation over- or underflows
//   for the magnitudes the scanner produces (exponents stay within a few
//   hundred).
// - RoundToFloat() rounds an extended value once to IEEE single precision,
//   to nearest with ties to even, including gradual underflow to subnormals
//   and overflow to +infinity.
// - Values are finite and non-negative; the caller keeps signs and
//   infinities itself (rounding to nearest is symmetric, so a sign applied
//   afterwards gives the same bits as one carried through).
// - No heap, no I/O, no state.
#ifndef TALLYWEAVE_TABLES_EXTENDED_FLOAT_H_
#define TALLYWEAVE_TABLES_EXTENDED_FLOAT_H_

#include <cstdint>

namespace tw {

// The value significand * 2^exponent. A non-zero value is normalized: bit 63
// of the significand is set. Zero has significand 0 (exponent ignored).
struct ExtendedFloat {
  std::uint64_t significand = 0;
  std::int32_t exponent = 0;
};

// Exact conversions.
ExtendedFloat ExtendedFromInteger(std::uint64_t value);
// `value` must be finite and not negative (negative zero counts as zero).
ExtendedFloat ExtendedFromFloat(float value);

// Rounded arithmetic, one rounding each.
ExtendedFloat ExtendedAdd(ExtendedFloat a, ExtendedFloat b);
ExtendedFloat ExtendedMultiply(ExtendedFloat a, ExtendedFloat b);
// `divisor` must not be zero.
ExtendedFloat ExtendedDivide(ExtendedFloat dividend, ExtendedFloat divisor);

// 10^exponent by square-and-multiply over the bits of `exponent`, least
// significant bit first, each product rounded; exact up to 10^27.
// A negative exponent is taken as 0.
ExtendedFloat ExtendedPowerOfTen(std::int32_t exponent);

// The nearest single-precision value (ties to even), +infinity past the range.
float RoundToFloat(ExtendedFloat value);

}  // namespace tw

#endif  // TALLYWEAVE_TABLES_EXTENDED_FLOAT_H_
