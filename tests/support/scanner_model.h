// The line scanner's rules written out plainly, byte by byte, as references
// for the program's fast scan and its software arithmetic:
//   alan          the full scanner on the program's own arithmetic steps: all
//                 ten values, the count and the end position, where the
//                 program itself only asks for the first value;
//   ModelScan     the same rules with every step done in the x87 80-bit
//                 long double, an arithmetic that shares nothing with the
//                 program's software one (meaningful only where
//                 LongDoubleIsExtended(), see long_double.h);
//   ModelCommas   the comma locator's rules;
// and random lines to scan.
#ifndef TALLYWEAVE_TESTS_SUPPORT_SCANNER_MODEL_H_
#define TALLYWEAVE_TESTS_SUPPORT_SCANNER_MODEL_H_

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "tables/scanner.h"
#include "textio/buffers.h"

namespace tw::testing {

// A full scan stores up to ten values and counts an eleventh, which ends it.
inline constexpr std::int32_t kMaxScannedValues = 10;

// What a full scan leaves: the values (0.0 past those stored), how many it
// finished (up to 11) and the position of the last byte it examined.
struct FullScan {
  std::array<float, kMaxScannedValues> values{};
  std::int32_t count = 0;
  std::int32_t position = 0;
};

// The arithmetic a scan is done in: one digit step, and the finished value.
struct ScanSteps {
  float (*digit_step)(float accumulator, std::int32_t digit);
  float (*finish)(float accumulator, bool negative, std::int32_t decimals);
};

// The scanning rules of scanner.h over `steps`, from the byte after `start`.
FullScan ScanByTheRules(std::int32_t start, const LineBuffer& line, ScanSteps steps);

// The full scanner. Scans from the byte after `position` and stores up to
// ten values, every value not found being 0.0. `count` receives the number
// of values finished, 0 to 11; an eleventh is counted, not stored, and ends
// the scan. On return `position` is the position of the last byte examined:
// 81 when the scan ran past the end of the line, else the second dot of a
// number or the byte that finished an eleventh value. A starting position
// at or past 80 scans nothing and returns 81.
void alan(std::int32_t& position, const LineBuffer& line,
          std::array<float, kMaxScannedValues>& values, std::int32_t& count);

// 10 x accumulator + digit and the signed quotient by 10^decimals, each
// formed in long double and rounded once to float.
float LongDoubleDigitStep(float accumulator, std::int32_t digit);
float LongDoubleFinish(float accumulator, bool negative, std::int32_t decimals);

// The scanning rules in long double arithmetic.
FullScan ModelScan(std::int32_t start, const LineBuffer& line);

struct CommaScan {
  std::int32_t count = 0;
  std::array<std::int32_t, kMaxCommaPositions> positions{};
};
CommaScan ModelCommas(const LineBuffer& line);

// Lines built from runs of digits (up to 80 long), separators, signs, dots
// and multibyte text: 80 bytes that exercise every rule.
std::string RandomScanLine(std::mt19937_64& engine);

}  // namespace tw::testing

#endif  // TALLYWEAVE_TESTS_SUPPORT_SCANNER_MODEL_H_
