// Fixed-size, blank-padded byte buffers that every line of input lands in.
//
// Positions inside a buffer are counted from 1 in the comments of the code
// that reads them, as users count columns; the arrays themselves are indexed
// from 0. Bytes are opaque: nothing here decodes Shift_JIS or any other
// encoding.
#ifndef TALLYWEAVE_TEXTIO_BUFFERS_H_
#define TALLYWEAVE_TEXTIO_BUFFERS_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "textio/bytes.h"

namespace tw {

inline constexpr std::size_t kLineLength = 80;       // one line of an input table
inline constexpr std::size_t kFileNameLength = 128;  // one answer to a file-name prompt

using LineBuffer = std::array<char, kLineLength>;
using FileNameBuffer = std::array<char, kFileNameLength>;

// The file an answer to a file-name prompt names: the answer without its
// trailing blanks, which pad the buffer or were typed after the name.
// Leading blanks are part of the name. The run and the table check open
// files by this one rule.
constexpr std::string_view AnsweredFileName(std::string_view answer) {
  return TrimTrailingBlanks(answer);
}
constexpr std::string_view AnsweredFileName(const FileNameBuffer& answer) {
  return AnsweredFileName(std::string_view(answer.data(), answer.size()));
}

// The local date and time, blank-filled.
using DateBuffer = std::array<char, 80>;

// The report is named after table A: its answer up to and including the
// first dot, then this suffix. The longest file name the program opens.
inline constexpr std::string_view kReportSuffix = "TBL.csv";
inline constexpr std::size_t kReportNameLength = kFileNameLength + kReportSuffix.size();

}  // namespace tw

#endif  // TALLYWEAVE_TEXTIO_BUFFERS_H_
