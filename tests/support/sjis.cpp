/*
 * Converts UTF-8 test text to code page 932 through the platform's converter, by way of UTF-16 on
 * Windows and directly with iconv elsewhere, and aborts when the conversion fails. CrLfLines
 * passes each line through Sjis separately.
 */
#include "support/sjis.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <cstdlib>
#include <vector>

namespace tw::testing {

#ifdef _WIN32
// The system's own converters, strict both ways.
std::string Sjis(std::string_view utf8) {
  // MultiByteToWideChar fails on a length of zero, which would end in the abort below.
  if (utf8.empty()) return {};
  const int in_size = static_cast<int>(utf8.size());
  const int wide_size =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), in_size, nullptr, 0);
  if (wide_size <= 0) std::abort();
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), in_size, wide.data(), wide_size);
  BOOL lossy = FALSE;
  // This call only measures; without best-fit mapping, a character lacking an exact form sets
  // `lossy` instead of becoming a look-alike.
  const int out_size = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), wide_size,
                                           nullptr, 0, nullptr, &lossy);
  if (out_size <= 0 || lossy) std::abort();
  std::string out(static_cast<std::size_t>(out_size), '\0');
  WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), wide_size, out.data(), out_size,
                      nullptr, &lossy);
  return out;
}
#else
std::string Sjis(std::string_view utf8) {
  iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) std::abort();
  std::string in(utf8);
  // Ample room: a three-byte kanji gets 6 + 8 bytes and needs two.
  std::vector<char> out(in.size() * 2 + 8);
  char* in_ptr = in.data();
  std::size_t in_left = in.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  if (iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
    std::abort();
  }
  iconv_close(converter);
  // out_left counts the unused bytes, so the difference is the length written.
  return std::string(out.data(), out.size() - out_left);
}

#endif

std::string CrLfLines(std::initializer_list<std::string_view> utf8_lines) {
  std::string bytes;
  for (std::string_view line : utf8_lines) bytes += Sjis(line) + "\r\n";
  return bytes;
}

}  // namespace tw::testing
