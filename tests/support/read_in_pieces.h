// Reads a file to its end in pieces of a few bytes, so small that reading
// has to go on where the last read stopped.
#ifndef TALLYWEAVE_TESTS_SUPPORT_READ_IN_PIECES_H_
#define TALLYWEAVE_TESTS_SUPPORT_READ_IN_PIECES_H_

#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "platform/platform.h"

namespace tw::testing {

struct PiecesRead {
  std::string bytes;
  bool all_ok = true;  // false when any read reported an error
};

// Calls `read(std::span<char>)`, which returns an IoResult, with buffers of
// `Piece` bytes until a read gives no bytes.
template <std::size_t Piece, class Read>
PiecesRead ReadInPieces(Read read) {
  PiecesRead result;
  std::array<char, Piece> buffer;
  for (;;) {
    const IoResult got = read(std::span<char>(buffer));
    if (!got.error.ok()) result.all_ok = false;
    if (got.bytes == 0) return result;
    result.bytes.append(buffer.data(), got.bytes);
  }
}

}  // namespace tw::testing

#endif  // TALLYWEAVE_TESTS_SUPPORT_READ_IN_PIECES_H_
