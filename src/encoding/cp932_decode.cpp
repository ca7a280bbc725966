/*
 * Turns CP932 or UTF-8 bytes into code points one character at a time, and code points back into
 * UTF-8; no state is kept, so a caller steps through text by the returned length.
 */
#include "encoding/cp932_decode.h"

#include <cstddef>

#include "encoding/cp932.h"
#include "encoding/cp932_decode_table.h"

namespace tw {

Cp932Character DecodeCp932(std::string_view bytes) {
  using cp932_internal::kCp932DoubleByte;
  using cp932_internal::kCp932SingleByte;
  using cp932_internal::kCp932TrailCount;
  using cp932_internal::kCp932TrailFirst;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {lead, 1};
  if (!IsCp932LeadByte(lead)) return {kCp932SingleByte[lead - 0x80], 1};
  if (bytes.size() < 2) return {0, 1};
  const auto trail = static_cast<unsigned char>(bytes[1]);
  // Only the lead byte is consumed here, so the byte after it is read again as a character of its
  // own.
  if (trail < kCp932TrailFirst || trail >= kCp932TrailFirst + kCp932TrailCount || trail == 0x7F) {
    return {0, 1};
  }
  // The lead bytes 0x81..0x9F come first in the table, then 0xE0..0xFC.
  const unsigned row = lead <= 0x9F ? lead - 0x81u : lead - 0xE0u + (0xA0u - 0x81u);
  // Lead 0x9F is row 30 and 0xE0 is row 31, so the single bytes between them take up no rows.
  return {kCp932DoubleByte[row * kCp932TrailCount + (trail - kCp932TrailFirst)], 2};
}

Utf8Character DecodeUtf8(std::string_view bytes) {
  const cp932_internal::Utf8Step step = cp932_internal::FirstCharacter(bytes);
  // The default result has length 1, not the step's 0, so a loop advancing by it cannot stall.
  if (step.length == 0) return {};
  return {step.code_point, step.length};
}

std::size_t EncodeUtf8(char32_t code_point, char* out) {
  if (code_point < 0x80) {
    out[0] = static_cast<char>(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code_point >> 6));
    out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 2;
  }
  // U+3042, for example, splits into 3, 1 and 2 and becomes E3 81 82.
  if (code_point < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code_point >> 12));
    out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code_point >> 18));
  out[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code_point & 0x3F));
  return 4;
}

}  // namespace tw
