// Decoding CP932 (Windows code page 932) and UTF-8 at run time, for
// showing table contents to a user whose console takes Unicode.
//
// The program itself never decodes what it reads: names and codes are
// opaque bytes. Only the table check shows them, and a UTF-8 console needs
// the characters. The table (cp932_decode_table.h) is generated from the
// same codec as the encoding table; a test holds it against iconv.
#ifndef TALLYWEAVE_ENCODING_CP932_DECODE_H_
#define TALLYWEAVE_ENCODING_CP932_DECODE_H_

#include <cstddef>
#include <string_view>

namespace tw {

// The first byte of a double-byte character: 0x81 to 0x9F or 0xE0 to 0xFC.
constexpr bool IsCp932LeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

struct Cp932Character {
  char32_t code_point = 0;  // 0: the bytes are no character of CP932
  std::size_t length = 1;   // bytes taken: 1, or 2 for a lead and trail byte
};

// The character at the start of `bytes` (which must not be empty). A lead
// byte at the end of `bytes`, or before a byte that cannot follow it, is no
// character by itself (length 1); a lead and a trail byte that name no
// character are taken together (length 2). ASCII decodes to itself.
Cp932Character DecodeCp932(std::string_view bytes);

struct Utf8Character {
  char32_t code_point = 0;  // 0: the bytes start no well-formed sequence
  std::size_t length = 1;   // bytes taken: the sequence's, or 1
};

// The character at the start of `bytes` (which must not be empty), decoded
// by the same rules as the encoder's UTF-8 (cp932.h): well-formed UTF-8
// only.
Utf8Character DecodeUtf8(std::string_view bytes);

// Writes the UTF-8 form of `code_point` (1 to 4 bytes) to `out` and returns
// its length.
std::size_t EncodeUtf8(char32_t code_point, char* out);

}  // namespace tw

#endif  // TALLYWEAVE_ENCODING_CP932_DECODE_H_
