#include "textio/fields.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "textio/bytes.h"

namespace tw {
namespace {

// Every field is first filled with blanks over the whole space, a fixed
// size the compiler turns into a couple of stores, then written from its
// right end towards the left.
void FillWithBlanks(FieldSpace out) { std::fill_n(out.data(), out.size(), ' '); }

std::string_view Field(FieldSpace out, int width) {
  return std::string_view(out.data(), static_cast<std::size_t>(width));
}

std::string_view Asterisks(int width, FieldSpace out) {
  std::fill_n(out.data(), out.size(), '*');
  return Field(out, width);
}

std::string_view RightAligned(std::string_view text, int width, FieldSpace out) {
  if (static_cast<int>(text.size()) > width) return Asterisks(width, out);
  FillWithBlanks(out);
  std::copy(text.begin(), text.end(), out.data() + width - static_cast<int>(text.size()));
  return Field(out, width);
}

constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

// Exponents stay far below 20: fields are at most kMaxFieldWidth wide.
static_assert(layout::kMaxFieldWidth < 20);
std::uint64_t PowerOfTen(int exponent) { return kPowersOfTen[static_cast<std::size_t>(exponent)]; }

// Decimal digits of `value`, at least one.
int DigitCount(std::uint64_t value) {
  int count = 1;
  while (count < static_cast<int>(kPowersOfTen.size()) &&
         value >= kPowersOfTen[static_cast<std::size_t>(count)]) {
    ++count;
  }
  return count;
}

// "00" to "99": fields are written two digits at a step, which halves the
// divisions of a field.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes the lowest `count` decimal digits of `value`, with leading zeros,
// so that the last one ends just before `end`; returns what is left of
// `value` above them. The caller has checked that they fit.
std::uint64_t PutDigits(std::uint64_t value, int count, char* end) {
  for (; count >= 2; count -= 2) {
    const std::size_t pair = static_cast<std::size_t>(value % 100);
    value /= 100;
    end -= 2;
    end[0] = kDigitPairs[2 * pair];
    end[1] = kDigitPairs[2 * pair + 1];
  }
  if (count == 1) {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return value;
}

// A finite float split into its exact value: significand × 2^exponent.
struct ExactFloat {
  bool negative;
  std::uint64_t significand;
  int exponent;
};

ExactFloat Decompose(float value) {
  const std::uint32_t bits = BitCast<std::uint32_t>(value);
  const std::uint32_t biased = (bits >> 23) & 0xFF;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  ExactFloat exact{(bits >> 31) != 0, fraction, -149};
  if (biased != 0) {
    exact.significand = fraction | 0x800000;
    exact.exponent = static_cast<int>(biased) - 150;
  }
  return exact;
}

// The exact value × 10^decimals, rounded to an integer, ties to even. The
// caller has made sure that the product stays far below 2^63.
std::uint64_t ScaledAndRounded(const ExactFloat& exact, int decimals) {
  const std::uint64_t scaled = exact.significand * PowerOfTen(decimals);
  if (exact.exponent >= 0) return scaled << exact.exponent;
  const int shift = -exact.exponent;
  if (shift > 62) return 0;  // far below half of the last place
  const std::uint64_t quotient = scaled >> shift;
  const std::uint64_t remainder = scaled & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  const bool round_up = remainder > half || (remainder == half && (quotient & 1) != 0);
  return quotient + (round_up ? 1 : 0);
}

std::string_view NotFinite(float value, int width, FieldSpace out) {
  if (value != value) return RightAligned("NaN", width, out);
  return RightAligned(value < 0 ? "-Inf" : "Inf", width, out);
}

}  // namespace

std::string_view RenderInteger(std::int32_t value, int width, FieldSpace out) {
  const bool negative = value < 0;
  const std::int64_t wide = value;
  const auto magnitude = static_cast<std::uint64_t>(negative ? -wide : wide);
  const int digits = DigitCount(magnitude);
  if (digits + (negative ? 1 : 0) > width) return Asterisks(width, out);
  FillWithBlanks(out);
  char* const end = out.data() + width;
  PutDigits(magnitude, digits, end);
  if (negative) end[-digits - 1] = '-';
  return Field(out, width);
}

std::string_view RenderReal(float value, int width, int decimals, FieldSpace out) {
  if (value - value != 0) return NotFinite(value, width, out);
  const ExactFloat exact = Decompose(value);
  // Integer digits that fit beside the full stop and the decimals: a larger
  // magnitude can only give asterisks, and ruling it out here keeps the
  // scaled value well inside 64 bits.
  const int integer_room = width - 1 - decimals;
  const double magnitude = value < 0 ? -static_cast<double>(value) : static_cast<double>(value);
  if (magnitude >= static_cast<double>(PowerOfTen(integer_room))) return Asterisks(width, out);

  const std::uint64_t rounded = ScaledAndRounded(exact, decimals);
  // The digits above the decimals, found without dividing: none when the
  // rounded value is below one.
  const int integer_digits = rounded < PowerOfTen(decimals) ? 0 : DigitCount(rounded) - decimals;
  const int sign = exact.negative ? 1 : 0;
  if (integer_digits + sign > integer_room) return Asterisks(width, out);
  FillWithBlanks(out);
  char* const end = out.data() + width;
  // The decimals and the full stop always fit: decimals < width.
  const std::uint64_t integer_part = PutDigits(rounded, decimals, end);
  char* const stop = end - decimals - 1;
  *stop = '.';
  PutDigits(integer_part, integer_digits, stop);
  char* first = stop - integer_digits;
  // "0.50" when there is a column to spare beside the sign, else ".50".
  if (integer_digits == 0 && integer_room > sign) *--first = '0';
  if (exact.negative) *--first = '-';
  return Field(out, width);
}

}  // namespace tw
