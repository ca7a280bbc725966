// Line scanner: finds the commas of an input line and picks decimal numbers
// out of it.
//
// Both routines read exactly the 80 bytes of the line buffer (positions 1 to
// 80), treat every byte as an unsigned value, keep no state between calls and
// never fail: any line, however malformed, gives a defined result. Only blank
// (0x20), comma (0x2C), minus sign (0x2D), dot (0x2E) and the digits 0x30 to
// 0x39 mean anything; every other byte, so every byte of a Shift_JIS or UTF-8
// multibyte character, is an "other byte" that neither separates fields nor
// forms numbers.
//
// Numbers come out bit for bit the same on every compiler and platform: each
// digit step forms 10 x accumulator + digit at 64-bit-significand (80-bit
// extended) precision and rounds it once to single precision; a finished
// value is the signed accumulator divided by 10^(digits after the dot), both
// the power and the quotient formed at extended precision, then rounded to
// single precision. All roundings are to nearest, ties to even, and are done
// in software (see extended_float.h), never by `long double`; plain float
// and double operations stand in only where they provably give the same
// bits (small accumulators, quotients away from a halfway point).
#ifndef TALLYWEAVE_TABLES_SCANNER_H_
#define TALLYWEAVE_TABLES_SCANNER_H_

#include <array>
#include <cstdint>

#include "textio/buffers.h"

namespace tw {

inline constexpr std::int32_t kMaxCommaPositions = 5;

// Comma locator. `count` receives the number of commas on the line, capped at
// 6: the scan stops at the sixth comma. `commas` receives the 1-based
// positions of the first five commas in increasing order, 0 where there is
// none.
void ncomma(const LineBuffer& line, std::array<std::int32_t, kMaxCommaPositions>& commas,
            std::int32_t& count);

// Number scanner: the first value a scan from the byte after `position` (0
// scans the whole line, a comma's position scans the field after it)
// finishes, 0.0 when it finishes none. The scan stops at that value; the
// loader needs no other. Rules, first match wins, per byte:
//   comma                      finishes the value (an empty one gives 0)
//   blank, no value started    skipped
//   blank                      finishes the value
//   digit                      appended; after the first dot it also counts
//                              as a decimal
//   dot                        the first starts or extends the value; a
//                              second in one value ends the whole scan and
//                              drops that value
//   any byte, value started    finishes the value (minus or other byte)
//   minus sign                 starts a negative value
//   other byte                 skipped
// A value still in progress at the end of the line is dropped. A starting
// position below 0 is taken as 0; one at or past 80 scans nothing.
float FirstScannedValue(std::int32_t position, const LineBuffer& line);

// The arithmetic steps of a scan, exposed so that they can be checked on
// their own.
//
// One digit step: 10 x accumulator + digit, formed at extended precision and
// rounded to single precision. `accumulator` is a non-negative integer value
// or +infinity, which stays +infinity; `digit` is 0 to 9.
float NextAccumulator(float accumulator, std::int32_t digit);
// The finished value: (negative ? -1 : +1) x accumulator / 10^decimal_count,
// power and quotient at extended precision, rounded to single precision.
// A negative sign on a zero accumulator gives -0.0.
float FinishedValue(float accumulator, bool negative, std::int32_t decimal_count);

}  // namespace tw

#endif  // TALLYWEAVE_TABLES_SCANNER_H_
