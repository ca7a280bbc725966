/*
 * Builds one row of a corrected copy in a fixed buffer of the caller's. FixRow corrects a pupil's
 * cells by their roles, or passes the row through where a quoted cell leaves its meaning open;
 * ReorderRow only moves cells, as they were written. Both give PutCells a way to get a cell's
 * text, write through RowWriter and return the bytes used. Neither adds a line break at the end of
 * the row.
 */
#include "check/fix.h"

#include <algorithm>
#include <array>

namespace tw {
namespace {

constexpr TableEncoding kCp932 = TableEncoding::kCp932;

class RowWriter {
 public:
  explicit RowWriter(std::span<char, kFixedRowBytes> out) : out_(out) {}

  void Put(std::string_view bytes) {
    // size_ never passes the buffer's length, so the subtraction can't wrap; bytes that don't fit
    // are dropped.
    const std::size_t kept = std::min(bytes.size(), out_.size() - size_);
    std::copy_n(bytes.begin(), kept, out_.begin() + static_cast<std::ptrdiff_t>(size_));
    size_ += kept;
  }
  std::size_t size() const { return size_; }

 private:
  std::span<char, kFixedRowBytes> out_;
  std::size_t size_ = 0;
};

bool IsOneOfColumns(std::size_t column, const ColumnMap& columns, Role a, Role b) {
  return column == columns.of(a) || column == columns.of(b);
}

// Writes the cells of `cells` in `order`, each as `text_of` gives it.
template <class TextOf>
void PutCells(const Cells& cells, const CopyOrder& order, bool pad, RowWriter& writer,
              TextOf text_of) {
  std::size_t written = 0;
  // An absent cell still gets its comma, which keeps the cells after it in their columns.
  const auto put_cell = [&](std::size_t c) {
    if (written++ > 0) writer.Put(",");
    if (c != kNoCell) writer.Put(text_of(c));
  };
  if (order.reorders) {
    // The roles first, where the row has cells at all; then the rest.
    if (cells.count > 0) {
      for (const std::size_t c : order.role_cells) {
        put_cell(c < cells.count || c == kRowCells + 1 ? c : kNoCell);
      }
    }
    // With the roles in cells 2, 0, 1 and 3, a row of five cells comes out in that order, followed
    // by cell 4.
    for (std::size_t c = 0; c < cells.count; ++c) {
      const auto& roles = order.role_cells;
      if (std::find(roles.begin(), roles.end(), c) == roles.end()) put_cell(c);
    }
  } else {
    // Padding asks `text_of` for cells past the row's count, so it must accept such an index.
    const std::size_t count = pad ? std::max<std::size_t>(cells.count, kRoleCount) : cells.count;
    for (std::size_t c = 0; c < count; ++c) put_cell(c);
  }
  // Cells past the kRowCells held one by one follow as a single run of bytes, neither corrected
  // nor reordered.
  if (cells.count == kRowCells && !cells.rest.empty()) {
    writer.Put(",");
    writer.Put(cells.rest);
  }
}

}  // namespace

std::size_t ReorderRow(const TableRow& row, const CopyOrder& order, std::string_view stand_in,
                       std::span<char, kFixedRowBytes> out) {
  RowWriter writer(out);
  CopyOrder filled = order;
  // The exam number's place, when the table has none: past every cell.
  auto& exam = filled.role_cells[static_cast<std::size_t>(Role::kExamNumber)];
  const bool stand = exam == kNoCell;
  if (stand) exam = kRowCells + 1;
  PutCells(row.cells, filled, /*pad=*/false, writer, [&](std::size_t c) {
    return stand && c == kRowCells + 1 ? stand_in : row.cells.at(c).written;
  });
  return writer.size();
}

std::size_t FixRow(const TableRow& row, const RowReading& reading, const ColumnMap& columns,
                   const CopyOrder& order, std::span<char, kFixedRowBytes> out) {
  RowWriter writer(out);
  const Cells& cells = row.cells;
  // A row whose quoted cell holds a separator or a line break needs a
  // judgement: it keeps its bytes (its line breaks as CR LF).
  const bool judgement =
      std::any_of(cells.cell.begin(), cells.cell.begin() + static_cast<std::ptrdiff_t>(cells.count),
                  [](const Cell& cell) { return cell.separator_inside || cell.line_break_inside; });
  if (judgement || cells.quote_open) {
    std::string_view text = row.text;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
      writer.Put(text.substr(0, end));
      writer.Put("\r\n");
      text.remove_prefix(end + 1);
    }
    writer.Put(text);
    return writer.size();
  }
  const bool pupil = reading.kind == RowKind::kPupil;
  // Outlives the lambda because the view it returns may point here. One buffer serves both numbers
  // of a row, since PutCells writes each cell before asking for the next.
  std::array<char, 256> number{};
  // The text of cell `c` of the row, corrected where it is a pupil's.
  const auto corrected = [&](std::size_t c) -> std::string_view {
    const std::string_view text = cells.at(c).text;
    if (pupil && IsOneOfColumns(c, columns, Role::kName, Role::kCode)) {
      return WithoutInvisibleEnds(text, kCp932).text;
    }
    if (pupil && IsOneOfColumns(c, columns, Role::kExamNumber, Role::kScore)) {
      const PersonNumber read = ReadNumber(text, kCp932);
      const bool typed = read.full_width || read.typed_minus || read.exponent;
      // A number without these forms keeps its text as it is, and so does one for which
      // PlainNumberText returns 0.
      if (read.kind == NumberKind::kNumber && typed) {
        const std::string_view visible = WithoutInvisibleEnds(text, kCp932).text;
        const std::size_t size = PlainNumberText(visible, kCp932, number);
        if (size > 0) return std::string_view(number.data(), size);
      }
    }
    return text;
  };
  // A row that keeps its order is written with a default CopyOrder even when the table is
  // reordered. Binding to the reference keeps the temporary alive through the call below.
  const CopyOrder& kept = order.reorders && KeepsOrder(row, columns) ? CopyOrder{} : order;
  PutCells(cells, kept, pupil, writer, corrected);
  return writer.size();
}

// True for a row that doesn't take exactly one line, or that shows nothing in the column meant for
// the name; moving its cells by role is left out then.
bool KeepsOrder(const TableRow& row, const ColumnMap& meant) {
  return row.line_count != 1 ||
         WithoutInvisibleEnds(row.cells.at(meant.of(Role::kName)).text, kCp932).text.empty();
}

}  // namespace tw
