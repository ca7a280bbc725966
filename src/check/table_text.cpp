/*
 * Stateless helpers that judge a table's bytes as text; the ones that cut text out return views
 * into the caller's bytes, valid only as long as those are. Commas, quotation marks, blanks, dots
 * and digits all lie below 0x40, where neither a CP932 trail byte nor a UTF-8 continuation byte
 * falls, so they are searched for byte by byte. Where character boundaries matter, the code steps
 * by the decoder's length instead, and such a loop ends only because that length is at least 1.
 * Both number functions take their digits from AsciiPart, so they agree on what counts.
 */
#include "check/table_text.h"

#include "check/user_text.h"
#include "textio/cp932_decode.h"

namespace tw {
namespace {

bool IsAsciiDigit(char byte) { return byte >= '0' && byte <= '9'; }

}  // namespace

std::string_view WrittenField(std::string_view line, std::size_t index) {
  for (std::size_t i = 0; i < index; ++i) {
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) return {};
    line.remove_prefix(comma + 1);
  }
  // Without a further comma find gives npos, which substr takes as "to the end", so the last field
  // needs no case of its own.
  return line.substr(0, line.find(','));
}

std::string_view TrimmedValue(std::string_view field) {
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  field = field.substr(first, field.find_last_not_of(' ') - first + 1);
  // A lone quotation mark is front and back at once; the size test keeps it as the value. Blanks
  // inside the quotes stay.
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
    field = field.substr(1, field.size() - 2);
  }
  return field;
}

bool HasAsciiDigit(std::string_view bytes) {
  for (const char byte : bytes) {
    if (IsAsciiDigit(byte)) return true;
  }
  return false;
}

// Stepping by whole characters keeps two bytes that straddle neighbouring characters from passing
// for a digit.
bool HasFullWidthDigit(std::string_view bytes, bool utf8) {
  while (!bytes.empty()) {
    if (utf8) {
      const Utf8Character character = DecodeUtf8(bytes);
      if (character.code_point >= 0xFF10 && character.code_point <= 0xFF19) return true;
      bytes.remove_prefix(character.length);
    } else {
      const Cp932Character character = DecodeCp932(bytes);
      if (character.code_point >= 0xFF10 && character.code_point <= 0xFF19) return true;
      bytes.remove_prefix(character.length);
    }
  }
  return false;
}

namespace {

// The ASCII run of `value` when everything else in it is characters of
// more than one byte (a unit, a note); empty when ASCII stands apart.
std::string_view AsciiPart(std::string_view value, bool utf8) {
  std::size_t first = std::string_view::npos;
  std::size_t end = 0;
  std::size_t at = 0;
  while (at < value.size()) {
    const std::string_view rest = value.substr(at);
    const std::size_t length = utf8 ? DecodeUtf8(rest).length : DecodeCp932(rest).length;
    // `at` stands on a character's first byte here, so a trail byte that looks ASCII is not taken
    // for one.
    const bool ascii = static_cast<unsigned char>(value[at]) < 0x80;
    if (ascii) {
      if (first == std::string_view::npos) {
        // `end` is one past the last ASCII byte: in CP932 "80点" gives first 0 and end 2, while in
        // "80点5" the 5 stands at 4, not at 2, and the result is empty.
        first = at;
      } else if (end != at) {
        return {};  // a second ASCII run
      }
      end = at + 1;
    }
    at += length;
  }
  return first == std::string_view::npos ? std::string_view() : value.substr(first, end - first);
}

}  // namespace

bool IsPlainNumber(std::string_view value, bool decimals_allowed, bool utf8) {
  std::string_view number = AsciiPart(value, utf8);
  // A plus sign is passed over by the scanner like any other byte, so "+5"
  // reads as the 5 a person sees.
  if (!number.empty() && (number.front() == '-' || number.front() == '+')) number.remove_prefix(1);
  std::size_t digits = 0;
  std::size_t dots = 0;
  for (const char byte : number) {
    if (IsAsciiDigit(byte)) {
      ++digits;
    } else if (byte == '.' && decimals_allowed) {
      ++dots;
    } else {
      return false;
    }
  }
  // A lone sign has no digit and fails, as does an empty run; "1.2.3" fails on its second dot.
  return digits > 0 && dots <= 1;
}

bool PlainNumberValue(std::string_view value, bool utf8, double& number) {
  // Past this test the run is not empty and holds only digits and at most one dot after its sign,
  // which front() and the digit arithmetic below rely on. On failure `number` is left untouched.
  if (!IsPlainNumber(value, /*decimals_allowed=*/true, utf8)) return false;
  std::string_view text = AsciiPart(value, utf8);
  const bool negative = text.front() == '-';
  if (negative || text.front() == '+') text.remove_prefix(1);
  double whole = 0.0;
  double scale = 1.0;
  bool after_dot = false;
  for (const char byte : text) {
    if (byte == '.') {
      after_dot = true;
      continue;
    }
    whole = whole * 10.0 + (byte - '0');
    if (after_dot) scale *= 10.0;
  }
  // "-12.5" gathers whole 125 and scale 10; dividing once at the end avoids adding up a rounding
  // error per decimal.
  number = (negative ? -whole : whole) / scale;
  return true;
}

bool HasDot(std::string_view value) { return value.find('.') != std::string_view::npos; }

bool HasQuotes(std::string_view line, bool& quoted_comma) {
  quoted_comma = false;
  bool quotes = false;
  bool inside = false;
  std::size_t field = 0;
  for (const char byte : line) {
    if (byte == '"') {
      quotes = true;
      // A doubled quotation mark inside a cell flips this twice and so leaves it inside.
      inside = !inside;
    } else if (byte == ',') {
      if (inside) {
        quoted_comma = true;
        return true;
      }
      // The fourth comma outside quotes ends the fourth field; quotation marks after it do not
      // count.
      if (++field > 3) break;
    }
  }
  return quotes;
}

bool CutSplitsCharacter(std::string_view field, std::size_t kept, bool utf8) {
  std::size_t at = 0;
  while (at < kept && at < field.size()) {
    const std::string_view rest = field.substr(at);
    at += utf8 ? DecodeUtf8(rest).length : DecodeCp932(rest).length;
  }
  // With two-byte characters and `kept` 3, `at` goes 2, 4 and overshoots: the cut falls inside the
  // second. With `kept` 4 it lands exactly.
  return at > kept;
}

bool OnlyBlanksFrom(std::string_view bytes, std::size_t from) {
  return from >= bytes.size() || bytes.find_first_not_of(' ', from) == std::string_view::npos;
}

TextKind KindOfText(std::string_view bytes, bool cut_at_end) {
  bool multibyte = false;
  while (!bytes.empty()) {
    // ASCII is passed over before decoding, so a NUL byte is not mistaken for the code point 0
    // that marks a malformed sequence.
    if (static_cast<unsigned char>(bytes[0]) < 0x80) {
      bytes.remove_prefix(1);
      continue;
    }
    const Utf8Character character = DecodeUtf8(bytes);
    if (character.code_point == 0) {
      // A sequence that the cut left incomplete is no evidence either way.
      const bool incomplete_at_end = cut_at_end && bytes.size() < 4;
      return incomplete_at_end ? (multibyte ? TextKind::kUtf8 : TextKind::kAscii)
                               : TextKind::kOther;
    }
    multibyte = true;
    bytes.remove_prefix(character.length);
  }
  return multibyte ? TextKind::kUtf8 : TextKind::kAscii;
}

}  // namespace tw
