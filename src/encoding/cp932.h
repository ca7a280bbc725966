// Compile-time conversion of the program's own texts from UTF-8 to CP932.
//
// The texts are written in the source as UTF-8 literals (u8"...") so that
// they stay readable, and leave the program as CP932 (Windows code page 932,
// Shift_JIS with the Microsoft extensions) bytes. The conversion is done by
// the compiler from the table in cp932_table.h; the compiler's execution
// character set plays no part.
//
//   char out[24];  // room for the 24 bytes of the UTF-8 text
//   Utf8ToCp932(u8"　　受験者総数：", out) writes
//   "\x81\x40\x81\x40\x8E\xF3\x8C\xB1\x8E\xD2\x91\x8D\x90\x94\x81\x46" and returns 16
//
// A text that is not well-formed UTF-8, or that holds a character CP932
// cannot encode, does not compile: constant evaluation stops at a call to
// Utf8IsMalformed() or CharacterNotInCodePage932(), and the compiler names
// that function and the offending text in its error. Called at run time,
// Utf8ToCp932() aborts on the same faults instead.
//
// ASCII maps to itself (0x5C stays 0x5C). Where CP932 has several codes for a
// character, the one Windows writes is used (e.g. U+2170 -> FA 40). The
// JIS-style code points U+00A2, U+00A3, U+00AC, U+2016, U+2212 and U+301C
// are accepted too and written like U+FFE0, U+FFE1, U+FFE2, U+2225, U+FF0D
// and U+FF5E, the code points CP932 reads those codes as. U+00A5 (yen) and
// U+203E (overline) are rejected rather than turned into 0x5C and 0x7E.
#ifndef TALLYWEAVE_ENCODING_CP932_H_
#define TALLYWEAVE_ENCODING_CP932_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "encoding/cp932_table.h"

namespace tw {

namespace cp932_internal {

enum class Fault { kNone, kMalformedUtf8, kNotInCodePage932 };

struct Conversion {
  std::size_t size;  // bytes written before the fault, or all of them
  Fault fault;
};

// Returns the CP932 code of `code_point` (above U+007F), or 0 if none.
constexpr std::uint32_t LookUp(char32_t code_point) {
  if (code_point > 0xFFFF) return 0;  // the table is all in the BMP
  const std::uint32_t key = static_cast<std::uint32_t>(code_point) << 16;
  std::size_t low = 0;
  std::size_t high = std::size(kUnicodeToCp932);
  while (low < high) {  // first entry >= key
    const std::size_t mid = low + (high - low) / 2;
    if (kUnicodeToCp932[mid] < key) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  if (low == std::size(kUnicodeToCp932) || (kUnicodeToCp932[low] >> 16) != code_point) return 0;
  return kUnicodeToCp932[low] & 0xFFFF;
}

// One character of UTF-8: its code point and its length in bytes, or length
// 0 when the bytes at the start of `utf8` begin no character. Accepts
// exactly the well-formed UTF-8 of the Unicode standard: no overlong forms,
// no surrogates, nothing above U+10FFFF, no truncated sequences.
struct Utf8Step {
  char32_t code_point = 0;
  std::size_t length = 0;
};

// For the program's own texts (char8_t) and for table bytes (char) alike.
template <class Char>
constexpr Utf8Step FirstCharacter(std::basic_string_view<Char> utf8) {
  const auto lead = static_cast<unsigned char>(utf8[0]);
  if (lead < 0x80) return {lead, 1};
  // Length of the sequence, payload of its lead byte, and the smallest
  // code point that needs that many bytes.
  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = static_cast<char32_t>(lead & 0x1F);
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = static_cast<char32_t>(lead & 0x0F);
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = static_cast<char32_t>(lead & 0x07);
    minimum = 0x10000;
  } else {
    return {};
  }
  if (utf8.size() < length) return {};
  for (std::size_t k = 1; k < length; ++k) {
    const auto trail = static_cast<unsigned char>(utf8[k]);
    if ((trail & 0xC0) != 0x80) return {};
    code_point = (code_point << 6) | static_cast<char32_t>(trail & 0x3F);
  }
  if (code_point < minimum || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return {};
  }
  return {code_point, length};
}

// Writes the CP932 code of `code_point` (ASCII included) to `out` and
// returns its length in bytes; 0, writing nothing, when CP932 has none.
constexpr std::size_t PutCode(char32_t code_point, char* out) {
  if (code_point < 0x80) {
    out[0] = static_cast<char>(code_point);
    return 1;
  }
  const std::uint32_t code = LookUp(code_point);
  if (code == 0) return 0;
  if (code <= 0xFF) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  out[0] = static_cast<char>(code >> 8);
  out[1] = static_cast<char>(code & 0xFF);
  return 2;
}

// Converts `utf8` into `out` and reports the first fault, if any.
constexpr Conversion Convert(std::u8string_view utf8, char* out) {
  std::size_t written = 0;
  while (!utf8.empty()) {
    const Utf8Step character = FirstCharacter(utf8);
    if (character.length == 0) return {written, Fault::kMalformedUtf8};
    utf8.remove_prefix(character.length);
    const std::size_t put = PutCode(character.code_point, out + written);
    if (put == 0) return {written, Fault::kNotInCodePage932};
    written += put;
  }
  return {written, Fault::kNone};
}

// Not constexpr on purpose: reaching one during constant evaluation makes the
// compiler reject the text and name the fault.
[[noreturn]] inline void Utf8IsMalformed() {
  std::fputs("tw::Utf8ToCp932: text is not well-formed UTF-8\n", stderr);
  std::abort();
}
[[noreturn]] inline void CharacterNotInCodePage932() {
  std::fputs("tw::Utf8ToCp932: character not in code page 932\n", stderr);
  std::abort();
}

}  // namespace cp932_internal

// The CP932 code of `code_point`: one byte (ASCII, half-width katakana) or
// two (lead byte in the upper half); 0 when CP932 has none.
constexpr std::uint32_t Cp932CodeOf(char32_t code_point) {
  return code_point < 0x80 ? code_point : cp932_internal::LookUp(code_point);
}

// Writes the CP932 form of `utf8` to `out` and returns the number of bytes
// written. `out` must have room for utf8.size() bytes; CP932 never needs more
// bytes than UTF-8 does for the same text.
constexpr std::size_t Utf8ToCp932(std::u8string_view utf8, char* out) {
  const cp932_internal::Conversion result = cp932_internal::Convert(utf8, out);
  if (result.fault == cp932_internal::Fault::kMalformedUtf8) {
    cp932_internal::Utf8IsMalformed();
  }
  if (result.fault == cp932_internal::Fault::kNotInCodePage932) {
    cp932_internal::CharacterNotInCodePage932();
  }
  return result.size;
}

// Text typed at run time in CP932, as a console passes it on: each
// character that CP932 has a code for becomes that code; any other, and
// each byte that begins no well-formed character, becomes '?'. `out` must
// have room for utf8.size() bytes. `exact` when nothing became '?'.
struct TypedCp932 {
  std::size_t size = 0;
  bool exact = true;
};

constexpr TypedCp932 Utf8ToCp932Typed(std::u8string_view utf8, char* out) {
  TypedCp932 result;
  while (!utf8.empty()) {
    const cp932_internal::Utf8Step character = cp932_internal::FirstCharacter(utf8);
    std::size_t put = 0;
    if (character.length == 0) {
      utf8.remove_prefix(1);
    } else {
      put = cp932_internal::PutCode(character.code_point, out + result.size);
      utf8.remove_prefix(character.length);
    }
    if (put == 0) {
      out[result.size] = '?';
      put = 1;
      result.exact = false;
    }
    result.size += put;
  }
  return result;
}

}  // namespace tw

#endif  // TALLYWEAVE_ENCODING_CP932_H_
