#include "tables/scanner.h"

#include <array>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "layout/bit_cast.h"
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
constexpr unsigned char kDigitZero = 0x30;  // the digits are 0x30 to 0x39
constexpr std::int32_t kNotADigit = -1;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// `position` is 1-based, as the scanner counts.
unsigned char ByteAt(const LineBuffer& line, std::int32_t position) {
  return static_cast<unsigned char>(line[static_cast<std::size_t>(position - 1)]);
}

std::int32_t DigitValue(unsigned char byte) {
  const unsigned value = static_cast<unsigned>(byte) - kDigitZero;
  return value <= 9 ? static_cast<std::int32_t>(value) : kNotADigit;
}

// What the scan knows about the number it is reading.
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

// Blanks and other bytes before a number starts are passed over; this
// finds the next byte that can start or finish one, or kPastEnd.
std::int32_t NextMeaningfulPosition(const LineBuffer& line, std::int32_t position) {
  for (; position <= kLastPosition; ++position) {
    const unsigned char byte = ByteAt(line, position);
    if (byte == kComma || byte == kMinus || byte == kDot || DigitValue(byte) != kNotADigit) {
      return position;
    }
  }
  return kPastEnd;
}

// The first comma in [from, end), or nullptr.
const char* NextComma(const char* from, const char* end) {
  return static_cast<const char*>(std::memchr(from, kComma, static_cast<std::size_t>(end - from)));
}

// Below this accumulator every digit step of NextAccumulator is the plain
// one, exact in single precision, and so just as exact in whole numbers.
constexpr std::uint32_t kWholeStepLimit = 1677721;

// Takes the run of digits that starts at `position` while the accumulator
// stays below kWholeStepLimit, in whole-number arithmetic: the same
// accumulator, digit by digit, as TakeByte gives, without its float steps
// and its tests for the other bytes. Returns the position of the last digit
// taken. The accumulator must be a whole number below kWholeStepLimit.
std::int32_t TakeDigitRun(const LineBuffer& line, std::int32_t position, NumberInProgress& number) {
  auto whole = static_cast<std::uint32_t>(number.accumulator);
  std::int32_t taken = 0;
  for (; position <= kLastPosition && whole < kWholeStepLimit; ++position, ++taken) {
    const std::int32_t digit = DigitValue(ByteAt(line, position));
    if (digit == kNotADigit) break;
    whole = whole * 10 + static_cast<std::uint32_t>(digit);
  }
  number.accumulator = static_cast<float>(whole);  // below 2^24: exact
  number.characters += taken;
  if (number.dots == 1) number.decimals += taken;
  return position - 1;
}

// The value of a finished number.
float ValueOf(const NumberInProgress& number) {
  return FinishedValue(number.accumulator, number.negative, number.decimals);
}

}  // namespace

void ncomma(const LineBuffer& line, std::array<std::int32_t, kMaxCommaPositions>& commas,
            std::int32_t& count) {
  count = 0;
  commas.fill(0);
  const char* const first = line.data();
  const char* const end = first + line.size();
  for (const char* comma = NextComma(first, end); comma != nullptr;
       comma = NextComma(comma + 1, end)) {
    const auto position = static_cast<std::int32_t>(comma - first) + 1;
    ++count;
    // A sixth comma only tells the caller that there are more than five.
    if (count > kMaxCommaPositions) return;
    commas[static_cast<std::size_t>(count - 1)] = position;
  }
}

float FirstScannedValue(std::int32_t position, const LineBuffer& line) {
  constexpr float kNoValue = 0.0f;  // when the scan finishes no value
  if (position < 0) position = 0;
  NumberInProgress number;
  while (position < kLastPosition) {
    ++position;
    if (number.characters == 0) {
      position = NextMeaningfulPosition(line, position);
      if (position == kPastEnd) return kNoValue;
    }
    // Runs of digits, most of a number, are taken in one go.
    if (DigitValue(ByteAt(line, position)) != kNotADigit &&
        number.accumulator < static_cast<float>(kWholeStepLimit)) {
      position = TakeDigitRun(line, position, number);
      continue;
    }
    switch (TakeByte(ByteAt(line, position), number)) {
      case ByteEffect::kContinues:
        break;
      case ByteEffect::kEndsScan:
        return kNoValue;
      case ByteEffect::kFinishesValue:
        return ValueOf(number);
    }
  }
  return kNoValue;  // a number still in progress at the end is dropped
}

// 1677721 x 10 + 9 = 16777219 would need 25 bits; below this every step fits 24.
constexpr float kExactInSingleStep = static_cast<float>(kWholeStepLimit);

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

namespace {

// Powers of ten that double precision holds exactly.
constexpr std::int32_t kLargestExactDoublePower = 22;
constexpr std::array<double, kLargestExactDoublePower + 1> kDoublePowersOfTen = [] {
  std::array<double, kLargestExactDoublePower + 1> powers{};
  double power = 1.0;
  for (double& entry : powers) {
    entry = power;
    power *= 10.0;
  }
  return powers;
}();

// Double precision is used only where the hardware rounds each operation
// once, to the 53-bit format itself (not on the x87 stack, for one).
constexpr bool kDoubleArithmeticIsExact =
    std::numeric_limits<double>::is_iec559 && FLT_EVAL_METHOD == 0;

// The 29 low significand bits a double drops on its way to a float, and the
// pattern they show when the double lies halfway between two floats.
constexpr std::uint64_t kBitsDroppedByFloat = (std::uint64_t{1} << 29) - 1;
constexpr std::uint64_t kHalfwayToFloat = std::uint64_t{1} << 28;

// The common quotient, a number with a few decimals, taken quickly: true
// when `quotient` has been set to the same float the extended-precision
// route gives.
//
// Why the double quotient may stand in for the extended one: rounding the
// exact quotient x first to 64 bits and then to 24 can differ from rounding
// x to 24 bits directly only when the 64-bit result lands on a point halfway
// between two floats. That needs x within half a 64-bit unit of the point,
// and then the correctly rounded 53-bit quotient lands on the point too. So
// when the double quotient is not such a point, x, its 64-bit and its 53-bit
// roundings all lie strictly on one side of every halfway point, and all
// three round to the same float. The rare halfway doubles are left to the
// slow route. The accumulator is finite and whole, so for the powers used
// here the quotient is zero or far inside the normal range.
bool QuotientByDouble(float accumulator, std::int32_t decimal_count, float& quotient) {
  if constexpr (!kDoubleArithmeticIsExact) return false;
  if (decimal_count > kLargestExactDoublePower) return false;
  const double exact_enough = static_cast<double>(accumulator) /
                              kDoublePowersOfTen[static_cast<std::size_t>(decimal_count)];
  if ((BitCast<std::uint64_t>(exact_enough) & kBitsDroppedByFloat) == kHalfwayToFloat) {
    return false;
  }
  quotient = static_cast<float>(exact_enough);
  return true;
}

}  // namespace

float FinishedValue(float accumulator, bool negative, std::int32_t decimal_count) {
  float magnitude = accumulator;  // no decimals: the quotient by 1 is exact
  if (accumulator != kInfinity && decimal_count != 0 &&
      !QuotientByDouble(accumulator, decimal_count, magnitude)) {
    const ExtendedFloat quotient =
        ExtendedDivide(ExtendedFromFloat(accumulator), ExtendedPowerOfTen(decimal_count));
    magnitude = RoundToFloat(quotient);
  }
  // Rounding to nearest is symmetric, so negating afterwards is exact; it
  // also turns a zero into the -0.0 that a lone minus sign gives.
  return negative ? -magnitude : magnitude;
}

}  // namespace tw
