#include "textio/fields.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace tw {
namespace {

std::string_view Asterisks(int width, FieldBuffer& out) {
  for (int i = 0; i < width; ++i) out[i] = '*';
  return std::string_view(out.data(), static_cast<std::size_t>(width));
}

// Writes `text` right-aligned in `width` columns, or asterisks when it does
// not fit.
std::string_view RightAligned(std::string_view text, int width, FieldBuffer& out) {
  const int length = static_cast<int>(text.size());
  if (length > width) return Asterisks(width, out);
  const int blanks = width - length;
  for (int i = 0; i < blanks; ++i) out[i] = ' ';
  for (int i = 0; i < length; ++i) out[blanks + i] = text[i];
  return std::string_view(out.data(), static_cast<std::size_t>(width));
}

// Decimal digits of `value`, most significant first, into the end of `digits`.
std::string_view Digits(std::uint64_t value, std::array<char, 24>& digits) {
  std::size_t start = digits.size();
  do {
    digits[--start] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return std::string_view(digits.data() + start, digits.size() - start);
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

// A finite float split into its exact value: significand × 2^exponent.
struct ExactFloat {
  bool negative;
  std::uint64_t significand;
  int exponent;
};

ExactFloat Decompose(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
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

std::string_view NotFinite(float value, int width, FieldBuffer& out) {
  if (value != value) return RightAligned("NaN", width, out);
  return RightAligned(value < 0 ? "-Inf" : "Inf", width, out);
}

}  // namespace

std::string_view RenderInteger(std::int32_t value, int width, FieldBuffer& out) {
  const std::int64_t wide = value;
  const std::uint64_t magnitude = static_cast<std::uint64_t>(wide < 0 ? -wide : wide);
  std::array<char, 24> digits;
  std::string_view text = Digits(magnitude, digits);
  if (wide < 0) {
    const std::size_t start = static_cast<std::size_t>(text.data() - digits.data()) - 1;
    digits[start] = '-';
    text = std::string_view(digits.data() + start, text.size() + 1);
  }
  return RightAligned(text, width, out);
}

std::string_view RenderReal(float value, int width, int decimals, FieldBuffer& out) {
  if (value - value != 0) return NotFinite(value, width, out);
  const ExactFloat exact = Decompose(value);
  // Integer digits that fit beside the full stop and the decimals: a larger
  // magnitude can only give asterisks, and ruling it out here keeps the
  // scaled value well inside 64 bits.
  const int integer_room = width - 1 - decimals;
  const double magnitude = value < 0 ? -static_cast<double>(value) : static_cast<double>(value);
  if (magnitude >= static_cast<double>(PowerOfTen(integer_room))) return Asterisks(width, out);

  const std::uint64_t rounded = ScaledAndRounded(exact, decimals);
  const std::uint64_t unit = PowerOfTen(decimals);
  const std::uint64_t integer_part = rounded / unit;
  const std::uint64_t fraction = rounded % unit;

  std::array<char, 24> integer_digits;
  const std::string_view integer_text =
      integer_part == 0 ? std::string_view() : Digits(integer_part, integer_digits);
  const int sign = exact.negative ? 1 : 0;
  int blanks = width - sign - static_cast<int>(integer_text.size()) - 1 - decimals;
  if (blanks < 0) return Asterisks(width, out);
  const bool leading_zero = integer_text.empty() && blanks >= 1;
  if (leading_zero) --blanks;

  std::size_t at = 0;
  for (int i = 0; i < blanks; ++i) out[at++] = ' ';
  if (exact.negative) out[at++] = '-';
  if (leading_zero) out[at++] = '0';
  for (char digit : integer_text) out[at++] = digit;
  out[at++] = '.';
  std::uint64_t rest = fraction;
  for (int i = decimals - 1; i >= 0; --i) {
    out[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  at += static_cast<std::size_t>(decimals);
  return std::string_view(out.data(), at);
}

}  // namespace tw
