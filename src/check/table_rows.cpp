#include "check/table_rows.h"

#include <algorithm>

#include "check/table_format.h"
#include "textio/bytes.h"

namespace tw {

void TableRows::Start(ByteSource& source, bool ends_with_ctrl_z) {
  source_ = &source;
  ends_with_ctrl_z_ = ends_with_ctrl_z;
  reader_.Reset();
  lines_read_ = 0;
  error_ = {};
}

bool TableRows::ReadLineInto(TableRow& row) {
  const std::size_t index = row.line_count;
  LineBuffer& line = row.line[index];
  // The line's first 80 bytes land in `line`; what the reader drops after
  // them goes straight behind them in the row's text.
  const std::size_t start = std::min(text_size_ + kLineLength, text_.size());
  const std::span<char> spill(text_.data() + start, text_.size() - start);
  const LineRead read = reader_.ReadLine(*source_, line, spill);
  if (!read.error.ok()) {
    error_ = read.error;
    return false;
  }
  if (read.outcome != ReadOutcome::kLine) return false;
  ++lines_read_;
  ++row.line_count;

  const bool cut = read.dropped > 0;
  const std::string_view first = cut ? View(line) : TrimTrailingBlanks(View(line));
  row.line_length[index] = first.size() + read.dropped;
  const std::size_t room = text_.size() - text_size_;
  const std::size_t kept = std::min(first.size(), room);
  std::copy_n(first.begin(), kept, text_.begin() + static_cast<std::ptrdiff_t>(text_size_));
  std::size_t spilled = 0;
  if (cut && kept == first.size()) spilled = std::min(read.dropped, spill.size());
  if (kept < first.size() || spilled < read.dropped) row.incomplete = true;
  text_size_ += kept + spilled;

  // A Ctrl-Z at the very end of the file, which a person does not see (it
  // can only stand on the last line).
  const std::size_t begin = text_size_ - kept - spilled;
  while (ends_with_ctrl_z_ && text_size_ > begin && text_[text_size_ - 1] == kCtrlZ) --text_size_;
  return true;
}

bool TableRows::Next(TableRow& row) {
  row.first_line = lines_read_ + 1;
  row.line_count = 0;
  row.incomplete = false;
  text_size_ = 0;
  while (row.line_count < kRowLines) {
    const std::size_t before_break = text_size_;
    if (row.line_count > 0) {
      // The line break typed inside a quoted cell.
      if (text_size_ < text_.size()) {
        text_[text_size_++] = '\n';
      } else {
        row.incomplete = true;
      }
    }
    if (!ReadLineInto(row)) {
      if (row.line_count == 0) return false;
      text_size_ = before_break;  // no further line: the row ends without that break
      break;
    }
    SplitCells(std::string_view(text_.data(), text_size_), ',', row.cells);
    if (!row.cells.quote_open) break;
  }
  // The cells were split from these very bytes as the last line was read.
  row.text = std::string_view(text_.data(), text_size_);
  return true;
}

}  // namespace tw
