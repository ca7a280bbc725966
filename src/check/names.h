// File names as the check shows and makes them.
#ifndef TALLYWEAVE_CHECK_NAMES_H_
#define TALLYWEAVE_CHECK_NAMES_H_

#include <cstddef>
#include <span>
#include <string_view>

namespace tw {

// The byte at which the file's own name begins in `path`: just after the
// last '/' or '\' (in CP932 names a trail byte 0x5C is no separator), 0
// when there is none.
std::size_t FileNameStart(std::string_view path, bool cp932);

// The corrected copy of table `path`, beside it: its name up to the last dot
// of the file's own name (the whole name when it has none), then
// ".fixed.csv", or for the `number`th choice (2 and on) ".fixed<number>.csv".
// Written to `out`; empty when it does not fit.
std::string_view FixedCopyName(std::string_view path, bool cp932, std::span<char> out,
                               int number = 1);

}  // namespace tw

#endif  // TALLYWEAVE_CHECK_NAMES_H_
