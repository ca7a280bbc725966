// A table read twice at once: line by line as tallyweave reads it, and row
// by row as a person does.
//
// Lines come from tallyweave's own line reader, so each line's 80 bytes are
// exactly what the loader is given. The bytes the reader drops after the
// 80th are kept as well (up to a limit), because a person sees them. Lines
// whose quoted cell runs on (a line break typed in a cell) are joined into
// one row, as a spreadsheet shows them.
#ifndef TALLYWEAVE_CHECK_TABLE_ROWS_H_
#define TALLYWEAVE_CHECK_TABLE_ROWS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "check/reading.h"
#include "platform/platform.h"
#include "textio/buffers.h"
#include "textio/line_input.h"

namespace tw {

// Lines joined into one row at most, and the bytes of a row kept.
inline constexpr std::size_t kRowLines = 8;
inline constexpr std::size_t kRowBytes = 8192;

struct TableRow {
  std::int32_t first_line = 0;  // 1-based line number in the file
  std::size_t line_count = 0;   // lines of the file this row spans
  // Each line as tallyweave's loader is given it, and its length in the file
  // (without its line end).
  std::array<LineBuffer, kRowLines> line;
  std::array<std::size_t, kRowLines> line_length{};
  // What a person reads: the lines' bytes joined by LF, without a final
  // Ctrl-Z.
  std::string_view text;
  // Some bytes of the row did not fit and are not in `text`.
  bool incomplete = false;
  Cells cells;
};

class TableRows {
 public:
  // Starts reading a Shift_JIS CSV from `source`, from its first byte;
  // `ends_with_ctrl_z`: its last byte is a Ctrl-Z, which a person does not
  // see.
  void Start(ByteSource& source, bool ends_with_ctrl_z);

  // The next row; false at the end of the table or on a read failure
  // (error() then tells it).
  bool Next(TableRow& row);
  SysError error() const { return error_; }

 private:
  // Reads one line into the row; false at the end or on a failure.
  bool ReadLineInto(TableRow& row);

  ByteSource* source_ = nullptr;
  bool ends_with_ctrl_z_ = false;
  std::array<char, 8192> read_ahead_;
  LineReader reader_{read_ahead_};
  std::int32_t lines_read_ = 0;
  SysError error_;
  std::array<char, kRowBytes> text_;
  std::size_t text_size_ = 0;
};

}  // namespace tw

#endif  // TALLYWEAVE_CHECK_TABLE_ROWS_H_
