#include "support/sjis.h"

#include <iconv.h>

#include <cstdlib>
#include <vector>

namespace tw::testing {

std::string Sjis(std::string_view utf8) {
  iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) std::abort();
  std::string in(utf8);
  std::vector<char> out(in.size() * 2 + 8);
  char* in_ptr = in.data();
  std::size_t in_left = in.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  if (iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
    std::abort();
  }
  iconv_close(converter);
  return std::string(out.data(), out.size() - out_left);
}

std::string CrLfLines(std::initializer_list<std::string_view> utf8_lines) {
  std::string bytes;
  for (std::string_view line : utf8_lines) bytes += Sjis(line) + "\r\n";
  return bytes;
}

}  // namespace tw::testing
