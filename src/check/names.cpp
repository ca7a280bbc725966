/*
 * Builds a corrected copy's name in the caller's buffer, first finding where the file's own name
 * starts so that dots in folders are not taken for its extension.
 */
#include "check/names.h"

#include <algorithm>

#include "encoding/cp932_decode.h"
#include "textio/bytes.h"

namespace tw {

std::size_t FileNameStart(std::string_view path, bool cp932) {
  std::size_t start = 0;
  std::size_t at = 0;
  while (at < path.size()) {
    const char byte = path[at];
    if (byte == '/' || byte == '\\') start = at + 1;
    at += cp932 ? DecodeCp932(path.substr(at)).length : 1;
  }
  return start;
}

std::string_view FixedCopyName(std::string_view path, bool cp932, std::span<char> out, int number) {
  FixedText<24> suffix;
  suffix.Append(".fixed");
  if (number > 1) suffix.Append(number);
  suffix.Append(".csv");
  const std::size_t name_start = FileNameStart(path, cp932);
  const std::size_t dot = path.rfind('.');
  // A dot that opens the name does not count either: ".csv" gives ".csv.fixed.csv". Searching
  // bytes is enough, since no CP932 trail byte equals '.'.
  const std::size_t stem = dot != std::string_view::npos && dot > name_start ? dot : path.size();
  const std::string_view ending = suffix.view();
  // Tested before any copying, so `out` stays untouched on failure.
  if (stem + ending.size() > out.size()) return {};
  std::copy_n(path.begin(), stem, out.begin());
  std::copy(ending.begin(), ending.end(), out.begin() + static_cast<std::ptrdiff_t>(stem));
  return {out.data(), stem + ending.size()};
}

}  // namespace tw
