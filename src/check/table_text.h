// Reading table bytes as a person reads them: fields split at every comma,
// numbers as they are written. What the program keeps is decided by the
// loader alone (tables/loader.h); these helpers only describe what the
// file seems to say, so that the check can compare the two.
#ifndef TALLYWEAVE_CHECK_TABLE_TEXT_H_
#define TALLYWEAVE_CHECK_TABLE_TEXT_H_

#include <cstddef>
#include <string_view>

namespace tw {

// Field `index` (0-based) of `line`, split at every comma; empty when the
// line has fewer fields. The last field runs to the end of the line.
std::string_view WrittenField(std::string_view line, std::size_t index);

// Without blanks at either end, then without one pair of enclosing double
// quotes.
std::string_view TrimmedValue(std::string_view field);

bool HasAsciiDigit(std::string_view bytes);
// A full-width digit (U+FF10 to U+FF19) in CP932 or, when `utf8`, in UTF-8.
bool HasFullWidthDigit(std::string_view bytes, bool utf8);

// A number as a person writes it: an optional sign, then digits with
// at most one dot among or before them (an integer when !decimals_allowed).
// Text around the number counts as a unit or a note ("80点") as long as it
// holds no ASCII character.
// `utf8`: the text is UTF-8, else CP932 (whose trail bytes may look ASCII).
bool IsPlainNumber(std::string_view value, bool decimals_allowed, bool utf8);
// The value of a plain number (with decimals), in double precision; false
// when `value` is no plain number.
bool PlainNumberValue(std::string_view value, bool utf8, double& number);
bool HasDot(std::string_view value);

// A spreadsheet's quotation marks in the first four fields; `quoted_comma`
// is set when a comma stands inside quotes there, which this program takes
// for a field separator.
bool HasQuotes(std::string_view line, bool& quoted_comma);

// True when keeping the first `kept` bytes of `field` cuts a character in
// two (CP932, or UTF-8 when `utf8`).
bool CutSplitsCharacter(std::string_view field, std::size_t kept, bool utf8);

// Everything of `bytes` from `from` on is a blank (0x20).
bool OnlyBlanksFrom(std::string_view bytes, std::size_t from);

// How the bytes of a text look: plain ASCII, well-formed UTF-8 with at
// least one multibyte character, or anything else (taken for CP932).
enum class TextKind { kAscii, kUtf8, kOther };
// `cut_at_end`: the text was cut, so an incomplete UTF-8 sequence at its
// end counts as well-formed.
TextKind KindOfText(std::string_view bytes, bool cut_at_end);

}  // namespace tw

#endif  // TALLYWEAVE_CHECK_TABLE_TEXT_H_
