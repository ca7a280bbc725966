#include "tables/extended_float.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <utility>

#include "layout/bit_cast.h"

namespace tw {
namespace {

static_assert(std::numeric_limits<float>::is_iec559, "float must be IEEE 754 single precision");

constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kLow32Mask = 0xFFFF'FFFFu;

// Single-precision layout.
constexpr int kFloatFractionBits = 23;
constexpr std::uint32_t kFloatFractionMask = (std::uint32_t{1} << kFloatFractionBits) - 1;
constexpr std::uint32_t kFloatHiddenBit = std::uint32_t{1} << kFloatFractionBits;
constexpr int kFloatExponentBias = 127;
constexpr int kFloatMinNormalExponent = -126;
constexpr int kFloatMaxExponent = 127;
constexpr int kFloatSubnormalQuantumExponent = -149;  // value of the lowest fraction bit
constexpr std::uint32_t kFloatInfinityBits = 0x7F80'0000u;
// A float keeps 24 of the 64 significand bits.
constexpr int kBitsDroppedForFloat = 64 - (kFloatFractionBits + 1);

ExtendedFloat Normalized(std::uint64_t significand, std::int32_t exponent) {
  if (significand == 0) return {};
  const int shift = std::countl_zero(significand);
  return {significand << shift, exponent - shift};
}

// Adds the rounding increment to a 64-bit significand whose top bit is set;
// a carry out of bit 63 renormalizes to the next power of two.
ExtendedFloat RoundedUpIf(bool round_up, std::uint64_t significand, std::int32_t exponent) {
  if (round_up) {
    ++significand;
    if (significand == 0) return {kTopBit, exponent + 1};
  }
  return {significand, exponent};
}

// Nearest-even decision for a kept part whose dropped part is `dropped`
// (compared against `half`, the weight of the first dropped bit) plus a
// sticky flag for anything nonzero below the dropped part.
bool RoundsUp(std::uint64_t dropped, std::uint64_t half, bool sticky, bool kept_is_odd) {
  if (dropped != half) return dropped > half;
  return sticky || kept_is_odd;
}

// Rounds the 128-bit magnitude high:low (bit 63 of `high` set), plus a sticky
// flag for nonzero bits below `low`, to 64 bits. `low_exponent` is the weight
// exponent of bit 0 of `low`.
ExtendedFloat RoundWide(std::uint64_t high, std::uint64_t low, bool sticky,
                        std::int32_t low_exponent) {
  const bool round_up = RoundsUp(low, kTopBit, sticky, (high & 1) != 0);
  return RoundedUpIf(round_up, high, low_exponent + 64);
}

struct Wide {
  std::uint64_t high;
  std::uint64_t low;
};

// Exact 64 x 64 -> 128 bit product built from 32-bit halves, so it needs no
// nonstandard 128-bit type.
Wide MultiplyWide(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a_low = a & kLow32Mask;
  const std::uint64_t a_high = a >> 32;
  const std::uint64_t b_low = b & kLow32Mask;
  const std::uint64_t b_high = b >> 32;
  const std::uint64_t low_low = a_low * b_low;
  const std::uint64_t low_high = a_low * b_high;
  const std::uint64_t high_low = a_high * b_low;
  const std::uint64_t high_high = a_high * b_high;
  // The three terms are below 2^32 each, so the middle column cannot overflow.
  const std::uint64_t middle = (low_low >> 32) + (low_high & kLow32Mask) + (high_low & kLow32Mask);
  return {high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32),
          (middle << 32) | (low_low & kLow32Mask)};
}

// `smaller` (not zero, exponent <= larger's) placed in the 128-bit window whose
// high word is the larger operand's significand, with a sticky flag for the
// bits that fall below the window.
struct AlignedAddend {
  Wide window;
  bool sticky;
};

AlignedAddend AlignBelow(ExtendedFloat smaller, std::int64_t exponent_gap) {
  const std::uint64_t s = smaller.significand;
  if (exponent_gap == 0) return {{s, 0}, false};
  if (exponent_gap < 64) return {{s >> exponent_gap, s << (64 - exponent_gap)}, false};
  if (exponent_gap == 64) return {{0, s}, false};
  if (exponent_gap < 128) {
    return {{0, s >> (exponent_gap - 64)}, (s << (128 - exponent_gap)) != 0};
  }
  return {{0, 0}, true};
}

}  // namespace

ExtendedFloat ExtendedFromInteger(std::uint64_t value) { return Normalized(value, 0); }

ExtendedFloat ExtendedFromFloat(float value) {
  const auto bits = BitCast<std::uint32_t>(value);
  const auto biased_exponent = static_cast<std::int32_t>((bits >> kFloatFractionBits) & 0xFFu);
  const std::uint32_t fraction = bits & kFloatFractionMask;
  if (biased_exponent == 0) return Normalized(fraction, kFloatSubnormalQuantumExponent);
  return Normalized(fraction | kFloatHiddenBit,
                    biased_exponent - kFloatExponentBias - kFloatFractionBits);
}

ExtendedFloat ExtendedAdd(ExtendedFloat a, ExtendedFloat b) {
  if (a.significand == 0) return b;
  if (b.significand == 0) return a;
  if (a.exponent < b.exponent) std::swap(a, b);
  const std::int64_t gap = std::int64_t{a.exponent} - b.exponent;
  const AlignedAddend addend = AlignBelow(b, gap);

  std::uint64_t high = a.significand + addend.window.high;
  std::uint64_t low = addend.window.low;
  bool sticky = addend.sticky;
  std::int32_t low_exponent = a.exponent - 64;
  const bool carried = high < a.significand;
  if (carried) {
    // The sum reached 2^64 in the high word: shift one bit down to make room.
    sticky = sticky || (low & 1) != 0;
    low = (low >> 1) | (high << 63);
    high = (high >> 1) | kTopBit;
    ++low_exponent;
  }
  return RoundWide(high, low, sticky, low_exponent);
}

ExtendedFloat ExtendedMultiply(ExtendedFloat a, ExtendedFloat b) {
  if (a.significand == 0 || b.significand == 0) return {};
  Wide product = MultiplyWide(a.significand, b.significand);
  std::int32_t low_exponent = a.exponent + b.exponent;
  // Two normalized factors give a product of 127 or 128 bits.
  if ((product.high & kTopBit) == 0) {
    product.high = (product.high << 1) | (product.low >> 63);
    product.low <<= 1;
    --low_exponent;
  }
  return RoundWide(product.high, product.low, false, low_exponent);
}

ExtendedFloat ExtendedDivide(ExtendedFloat dividend, ExtendedFloat divisor) {
  if (dividend.significand == 0) return {};
  const std::uint64_t d = divisor.significand;
  std::int32_t exponent = dividend.exponent - divisor.exponent - 63;

  // Restoring long division, one quotient bit per step. The partial remainder
  // is a 65-bit number: `carry` is its bit 64. Starting from the dividend, or
  // from twice it when it is the smaller significand, makes the first quotient
  // bit a one, so 64 steps give a normalized quotient.
  std::uint64_t remainder = dividend.significand;
  bool carry = false;
  if (remainder < d) {
    carry = true;  // bit 63 of a normalized significand moves to bit 64
    remainder <<= 1;
    --exponent;
  }
  std::uint64_t quotient = 0;
  for (int step = 0; step < 64; ++step) {
    const bool bit = carry || remainder >= d;
    if (bit) remainder -= d;  // wraps to the right value when carry is set
    quotient = (quotient << 1) | (bit ? 1u : 0u);
    carry = (remainder & kTopBit) != 0;
    remainder <<= 1;
  }
  // carry:remainder now holds twice the final remainder; compare it with the
  // divisor to see whether the rest of the quotient is above, at or below half.
  const bool above_half = carry || remainder > d;
  const bool at_half = !carry && remainder == d;
  const bool round_up = above_half || (at_half && (quotient & 1) != 0);
  return RoundedUpIf(round_up, quotient, exponent);
}

ExtendedFloat ExtendedPowerOfTen(std::int32_t exponent) {
  ExtendedFloat power = ExtendedFromInteger(1);
  ExtendedFloat square = ExtendedFromInteger(10);  // 10^(2^i) for the current bit i
  for (auto bits = static_cast<std::uint32_t>(exponent < 0 ? 0 : exponent); bits != 0; bits >>= 1) {
    if ((bits & 1) != 0) power = ExtendedMultiply(power, square);
    if (bits > 1) square = ExtendedMultiply(square, square);
  }
  return power;
}

float RoundToFloat(ExtendedFloat value) {
  if (value.significand == 0) return 0.0f;
  std::int32_t top_exponent = value.exponent + 63;  // weight of bit 63
  const bool subnormal = top_exponent < kFloatMinNormalExponent;
  // Normal results keep the top 24 bits; subnormal ones keep the bits down to
  // the fixed quantum 2^-149, which may be fewer.
  const std::int32_t dropped_bits =
      subnormal ? kFloatSubnormalQuantumExponent - value.exponent : kBitsDroppedForFloat;
  if (dropped_bits > 64) return 0.0f;  // below half the smallest subnormal

  const std::uint64_t s = value.significand;
  std::uint64_t kept = dropped_bits == 64 ? 0 : s >> dropped_bits;
  const std::uint64_t dropped =
      dropped_bits == 64 ? s : s & ((std::uint64_t{1} << dropped_bits) - 1);
  const std::uint64_t half = std::uint64_t{1} << (dropped_bits - 1);
  if (RoundsUp(dropped, half, false, (kept & 1) != 0)) ++kept;

  if (subnormal) {
    // A subnormal that rounds up to 2^23 is exactly the smallest normal's bit
    // pattern, so the kept bits are the encoding either way.
    return BitCast<float>(static_cast<std::uint32_t>(kept));
  }
  if (kept == (std::uint64_t{1} << (kFloatFractionBits + 1))) {
    kept >>= 1;
    ++top_exponent;
  }
  if (top_exponent > kFloatMaxExponent) return BitCast<float>(kFloatInfinityBits);
  const auto biased = static_cast<std::uint32_t>(top_exponent + kFloatExponentBias);
  const auto fraction = static_cast<std::uint32_t>(kept) & kFloatFractionMask;
  return BitCast<float>((biased << kFloatFractionBits) | fraction);
}

}  // namespace tw
