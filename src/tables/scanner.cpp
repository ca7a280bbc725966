#include "tables/scanner.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "tables/extended_float.h"
#include "textio/buffers.h"

namespace tw {
namespace {

constexpr std::int32_t kLastPosition = static_cast<std::int32_t>(kLineLength);
constexpr std::int32_t kPastEnd = kLastPosition + 1;

constexpr unsigned char kBlank = 0x20;
constexpr unsigned char kComma = 0x2C;
constexpr unsigned char kMinus = 0x2D;
constexpr unsigned char kDot = 0x2E;
// A byte is a digit when it equals an entry; its value is the entry's index.
constexpr std::array<unsigned char, 10> kDigits = {'0', '1', '2', '3', '4',
                                                   '5', '6', '7', '8', '9'};
constexpr std::int32_t kNotADigit = -1;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// `position` is 1-based, as the scanner counts.
unsigned char ByteAt(const LineBuffer& line, std::int32_t position) {
  return static_cast<unsigned char>(line[static_cast<std::size_t>(position - 1)]);
}

std::int32_t DigitValue(unsigned char byte) {
  for (std::int32_t value = 0; value < static_cast<std::int32_t>(kDigits.size()); ++value) {
    if (kDigits[static_cast<std::size_t>(value)] == byte) return value;
  }
  return kNotADigit;
}

// What `alan` knows about the number it is reading; reset for every value.
struct NumberInProgress {
  float accumulator = 0.0f;  // the digits so far as an integer
  bool negative = false;
  std::int32_t dots = 0;
  std::int32_t decimals = 0;    // digits after the first dot
  std::int32_t characters = 0;  // digits, dots and minus signs taken; 0: not started
};

enum class ByteEffect {
  kContinues,      // the byte was skipped or taken into the number
  kFinishesValue,  // the byte ends the number and is used up
  kEndsScan,       // a second dot: the whole scan stops here
};

// Applies the first scanning rule that fits `byte`. The order matters: a
// blank only finishes a started value, and a minus sign or other byte after
// the start finishes it instead of being taken.
ByteEffect TakeByte(unsigned char byte, NumberInProgress& number) {
  if (byte == kComma) return ByteEffect::kFinishesValue;
  if (byte == kBlank) {
    return number.characters == 0 ? ByteEffect::kContinues : ByteEffect::kFinishesValue;
  }
  if (const std::int32_t digit = DigitValue(byte); digit != kNotADigit) {
    if (number.dots == 1) ++number.decimals;
    number.accumulator = NextAccumulator(number.accumulator, digit);
    ++number.characters;
    return ByteEffect::kContinues;
  }
  if (byte == kDot) {
    ++number.dots;
    if (number.dots > 1) return ByteEffect::kEndsScan;
    ++number.characters;
    return ByteEffect::kContinues;
  }
  if (number.characters > 0) return ByteEffect::kFinishesValue;
  if (byte == kMinus) {
    number.negative = true;
    ++number.characters;
  }
  return ByteEffect::kContinues;
}

}  // namespace

void ncomma(const LineBuffer& line, std::array<std::int32_t, kMaxCommaPositions>& commas,
            std::int32_t& count) {
  count = 0;
  commas.fill(0);
  for (std::int32_t position = 1; position <= kLastPosition; ++position) {
    if (ByteAt(line, position) != kComma) continue;
    ++count;
    // A sixth comma only tells the caller that there are more than five.
    if (count > kMaxCommaPositions) return;
    commas[static_cast<std::size_t>(count - 1)] = position;
  }
}

void alan(std::int32_t& position, const LineBuffer& line,
          std::array<float, kMaxScannedValues>& values, std::int32_t& count) {
  count = 0;
  values.fill(0.0f);
  if (position < 0) position = 0;
  if (position >= kLastPosition) {
    position = kPastEnd;
    return;
  }
  NumberInProgress number;
  while (++position <= kLastPosition) {
    switch (TakeByte(ByteAt(line, position), number)) {
      case ByteEffect::kContinues:
        break;
      case ByteEffect::kEndsScan:
        return;
      case ByteEffect::kFinishesValue:
        ++count;
        // An eleventh value is counted so the caller can tell, but not kept.
        if (count > kMaxScannedValues) return;
        values[static_cast<std::size_t>(count - 1)] =
            FinishedValue(number.accumulator, number.negative, number.decimals);
        number = NumberInProgress{};
        break;
    }
  }
  // Here position is 81; a number still in progress is dropped.
}

// 1677721 x 10 + 9 = 16777219 would need 25 bits; below this every step fits 24.
constexpr float kExactInSingleStep = 1677721.0f;

float NextAccumulator(float accumulator, std::int32_t digit) {
  if (accumulator == kInfinity) return kInfinity;
  // The accumulator is a whole number. Below 2^24 / 10 the result stays a
  // whole number below 2^24, which single precision holds exactly, so the
  // plain float sum is the exact one: the common case, taken quickly.
  if (accumulator < kExactInSingleStep) return accumulator * 10.0f + static_cast<float>(digit);
  // 10 x accumulator needs at most 28 bits, so the product is exact; only the
  // sum can round at extended precision, and only once it passes 2^64.
  const ExtendedFloat tenfold =
      ExtendedMultiply(ExtendedFromFloat(accumulator), ExtendedFromInteger(10));
  const ExtendedFloat sum =
      ExtendedAdd(tenfold, ExtendedFromInteger(static_cast<std::uint64_t>(digit)));
  return RoundToFloat(sum);
}

float FinishedValue(float accumulator, bool negative, std::int32_t decimal_count) {
  float magnitude = accumulator;  // no decimals: the quotient by 1 is exact
  if (accumulator != kInfinity && decimal_count != 0) {
    const ExtendedFloat quotient =
        ExtendedDivide(ExtendedFromFloat(accumulator), ExtendedPowerOfTen(decimal_count));
    magnitude = RoundToFloat(quotient);
  }
  // Rounding to nearest is symmetric, so negating afterwards is exact; it
  // also turns a zero into the -0.0 that a lone minus sign gives.
  return negative ? -magnitude : magnitude;
}

}  // namespace tw
