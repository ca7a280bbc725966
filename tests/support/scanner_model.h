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
// and lines to scan: two samples and random ones.
#ifndef TALLYWEAVE_TESTS_SUPPORT_SCANNER_MODEL_H_
#define TALLYWEAVE_TESTS_SUPPORT_SCANNER_MODEL_H_

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "support/padded.h"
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

// Two table lines as a spreadsheet writes them: exam number, name,
// individual code (a date of birth) and score. The names are Shift_JIS bytes of 8 and 10 bytes,
// none of them meaningful to the scanner.
inline const std::string kYamadaTaro = "\x8e\x52\x93\x63\x91\xbe\x98\x59";
inline const std::string kSatoHanako = "\x8d\xb2\x93\xa1\x82\xcd\x82\xc8\x82\xb1";
inline const std::string kLine1 = "20119," + kYamadaTaro + ",1986.12.2, 282.0";
inline const std::string kLine2 = "22020," + kSatoHanako + ",1986.8.2, 231";

// `text` as a line buffer, blank-filled or cut to its 80 bytes.
inline LineBuffer MakeLine(const std::string& text) { return Padded<LineBuffer>(text); }

// Lines built from runs of digits (up to 80 long), separators, signs, dots
// and multibyte text: 80 bytes that exercise every rule.
std::string RandomScanLine(std::mt19937_64& engine);

}  // namespace tw::testing

#endif  // TALLYWEAVE_TESTS_SUPPORT_SCANNER_MODEL_H_
