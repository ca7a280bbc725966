#include "layout/fields.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "layout/bit_cast.h"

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

// Puts the two digits of `pair` (below 100) just before `end`.
char* PutPair(std::uint32_t pair, char* end) {
  end -= 2;
  end[0] = kDigitPairs[2 * pair];
  end[1] = kDigitPairs[2 * pair + 1];
  return end;
}

// Writes the lowest `count` decimal digits of `value`, with leading zeros,
// so that the last one ends just before `end`; returns what is left of
// `value` above them.
std::uint64_t PutFixedDigits(std::uint64_t value, int count, char* end) {
  for (; count >= 2; count -= 2) {
    end = PutPair(static_cast<std::uint32_t>(value % 100), end);
    value /= 100;
  }
  if (count == 1) {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return value;
}

// Writes the decimal digits of `value`, at least one, so that the last one
// ends just before `end`; returns where the first one is. The caller has
// made sure that they fit. Most fields hold values below 2^32, whose
// digits take cheaper divisions.
template <class Unsigned>
char* PutDigits(Unsigned value, char* end) {
  while (value >= 100) {
    end = PutPair(static_cast<std::uint32_t>(value % 100), end);
    value /= 100;
  }
  if (value >= 10) return PutPair(static_cast<std::uint32_t>(value), end);
  *--end = static_cast<char>('0' + value);
  return end;
}

char* PutDigits(std::uint64_t value, char* end) {
  if (value <= UINT32_MAX) return PutDigits<std::uint32_t>(static_cast<std::uint32_t>(value), end);
  return PutDigits<std::uint64_t>(value, end);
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
  // The digits fit when the magnitude is below 10^(columns left beside the
  // sign); 10^0 = 1 leaves no room even for a 0.
  if (magnitude >= PowerOfTen(width - (negative ? 1 : 0))) return Asterisks(width, out);
  FillWithBlanks(out);
  char* const first = PutDigits(magnitude, out.data() + width);
  if (negative) first[-1] = '-';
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

  // The rounded value's digits are its integer digits and its decimals, so
  // comparing it with powers of ten tells whether they fit without
  // counting them: all of them must fit the width less the full stop, and
  // with a sign, one column less.
  const std::uint64_t rounded = ScaledAndRounded(exact, decimals);
  if (rounded >= PowerOfTen(width - 1)) return Asterisks(width, out);
  if (exact.negative && (integer_room == 0 || rounded >= PowerOfTen(width - 2))) {
    return Asterisks(width, out);
  }
  FillWithBlanks(out);
  char* const end = out.data() + width;
  // The decimals and the full stop always fit: decimals < width.
  const std::uint64_t integer_part = PutFixedDigits(rounded, decimals, end);
  char* first = end - decimals - 1;
  *first = '.';
  if (integer_part != 0) {
    first = PutDigits(integer_part, first);
  } else if (integer_room > (exact.negative ? 1 : 0)) {
    *--first = '0';  // "0.50" when there is a column to spare beside the sign, else ".50"
  }
  if (exact.negative) *--first = '-';
  return Field(out, width);
}

}  // namespace tw
