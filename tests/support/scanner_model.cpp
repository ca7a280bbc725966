/*
 * Scans the 80 columns of a line into values, with the arithmetic for adding a digit and for
 * finishing a value passed in as two steps. The same rules thus run with NextAccumulator and
 * FinishedValue or with the long double steps. A separate model lists comma positions, and a
 * generator makes random 80-byte lines.
 */
#include "support/scanner_model.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace tw::testing {

FullScan ScanByTheRules(std::int32_t start, const LineBuffer& line, ScanSteps steps) {
  FullScan scan;
  std::int32_t position = std::max(start, 0);
  // Position 81 is also what a scan leaves when it runs past column 80.
  if (position >= 80) {
    scan.position = 81;
    return scan;
  }
  float accumulator = 0.0f;
  bool negative = false;
  std::int32_t dots = 0;
  std::int32_t decimals = 0;
  std::int32_t characters = 0;
  for (;;) {
    // A value still open after column 80 is not stored, as only a terminator within the line
    // finishes one.
    if (++position > 80) break;
    const auto byte = static_cast<unsigned char>(line[static_cast<std::size_t>(position - 1)]);
    const bool digit = byte >= '0' && byte <= '9';
    // A comma finishes a value even when it is empty, a blank only after some character: "1,,2 "
    // gives three values, the second from accumulator 0. A minus after a digit is used up as a
    // terminator, so "1-2 " gives 1 and 2, not -2.
    const bool finishes =
        byte == ',' || (byte == ' ' && characters > 0) || (characters > 0 && !digit && byte != '.');
    if (finishes) {
      // One value too many leaves the count at kMaxScannedValues + 1 and is not stored.
      if (++scan.count > kMaxScannedValues) break;
      scan.values[static_cast<std::size_t>(scan.count - 1)] =
          steps.finish(accumulator, negative, decimals);
      accumulator = 0.0f;
      negative = false;
      dots = decimals = characters = 0;
    } else if (digit) {
      // For "12.5" the accumulator ends as 125 with decimals 1.
      if (dots == 1) ++decimals;
      accumulator = steps.digit_step(accumulator, byte - '0');
      ++characters;
    } else if (byte == '.') {
      if (++dots > 1) break;
      ++characters;
    } else if (byte == '-') {
      negative = true;
      ++characters;
    }
  }
  scan.position = position;
  return scan;
}

void alan(std::int32_t& position, const LineBuffer& line,
          std::array<float, kMaxScannedValues>& values, std::int32_t& count) {
  const FullScan scan = ScanByTheRules(position, line, {NextAccumulator, FinishedValue});
  position = scan.position;
  values = scan.values;
  count = scan.count;
}

float LongDoubleDigitStep(float accumulator, std::int32_t digit) {
  return static_cast<float>(10.0L * accumulator + digit);
}

float LongDoubleFinish(float accumulator, bool negative, std::int32_t decimals) {
  // Square and multiply from the least significant bit, each step rounded
  // to the extended format.
  long double power = 1.0L;
  long double square = 10.0L;
  // For 5 decimals, binary 101, power takes in 10 and then 10^4.
  for (auto bits = static_cast<std::uint32_t>(decimals); bits != 0; bits >>= 1) {
    if ((bits & 1) != 0) power *= square;
    square *= square;
  }
  const long double magnitude = accumulator;
  return static_cast<float>((negative ? -magnitude : magnitude) / power);
}

FullScan ModelScan(std::int32_t start, const LineBuffer& line) {
  return ScanByTheRules(start, line, {LongDoubleDigitStep, LongDoubleFinish});
}

CommaScan ModelCommas(const LineBuffer& line) {
  CommaScan commas;
  for (std::int32_t p = 1; p <= 80; ++p) {
    if (line[static_cast<std::size_t>(p - 1)] != ',') continue;
    if (++commas.count > kMaxCommaPositions) break;
    commas.positions[static_cast<std::size_t>(commas.count - 1)] = p;
  }
  return commas;
}

std::string RandomScanLine(std::mt19937_64& engine) {
  static const std::string kSingles[] = {",", " ", ".", "-", "a", "\x82\xcd", "\xb1", "  "};
  std::string line;
  while (line.size() < 80) {
    if (engine() % 2 == 0) {
      // About one run in eight may reach 80 digits; the others stay within 12, leaving room for
      // several values.
      const std::size_t run = 1 + engine() % ((engine() % 8 == 0) ? 80 : 12);
      for (std::size_t i = 0; i < run; ++i) line += static_cast<char>('0' + engine() % 10);
    } else {
      line += kSingles[engine() % std::size(kSingles)];
    }
  }
  // The last piece can overshoot column 80, and the cut may split a two-byte character.
  return line.substr(0, 80);
}

}  // namespace tw::testing
