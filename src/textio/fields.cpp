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

// Writes fields from the right end of a blank-filled space; every Put
// reports whether the byte still fitted into the field's width.
class RightToLeft {
 public:
  RightToLeft(FieldSpace out, int width) : first_(out.data()), next_(out.data() + width) {}

  bool Put(char byte) {
    if (next_ == first_) return false;
    *--next_ = byte;
    return true;
  }
  // Decimal digits of `value`, least significant first; none for 0 unless
  // `at_least` asks for some.
  bool PutDigits(std::uint64_t value, int at_least) {
    for (int count = 0; value != 0 || count < at_least; ++count) {
      if (!Put(static_cast<char>('0' + value % 10))) return false;
      value /= 10;
    }
    return true;
  }
  int room() const { return static_cast<int>(next_ - first_); }

 private:
  char* const first_;
  char* next_;
};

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
  FillWithBlanks(out);
  RightToLeft field(out, width);
  const std::int64_t wide = value;
  const auto magnitude = static_cast<std::uint64_t>(wide < 0 ? -wide : wide);
  if (!field.PutDigits(magnitude, 1)) return Asterisks(width, out);
  if (value < 0 && !field.Put('-')) return Asterisks(width, out);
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
  const std::uint64_t unit = PowerOfTen(decimals);
  FillWithBlanks(out);
  RightToLeft field(out, width);
  // The decimals and the full stop always fit: decimals < width.
  field.PutDigits(rounded % unit, decimals);
  field.Put('.');
  const std::uint64_t integer_part = rounded / unit;
  if (!field.PutDigits(integer_part, 0)) return Asterisks(width, out);
  const int sign = exact.negative ? 1 : 0;
  if (field.room() < sign) return Asterisks(width, out);
  // "0.50" when there is a column to spare beside the sign, else ".50".
  if (integer_part == 0 && field.room() > sign) field.Put('0');
  if (exact.negative) field.Put('-');
  return Field(out, width);
}

}  // namespace tw
