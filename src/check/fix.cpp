#include "check/fix.h"

#include <algorithm>
#include <array>

#include "encoding/cp932.h"

namespace tw {
namespace {

class RowWriter {
 public:
  RowWriter(TableEncoding encoding, std::span<char, kFixedRowBytes> out)
      : encoding_(encoding), out_(out) {}

  // `text` in CP932: converted from UTF-8, as it is otherwise.
  void Put(std::string_view text) {
    if (encoding_ == TableEncoding::kCp932) {
      PutBytes(text);
      return;
    }
    while (!text.empty()) {
      const TableCharacter character = NextCharacter(text, encoding_);
      const std::uint32_t code = character.code_point == 0 ? 0 : Cp932CodeOf(character.code_point);
      if (code == 0 && character.code_point != 0) {
        if (unencodable_ == 0) unencodable_ = character.code_point;
      } else if (code == 0) {
        // A byte that is no UTF-8 character cannot be carried over either.
        if (unencodable_ == 0) unencodable_ = 0xFFFD;
      } else if (code > 0xFF) {
        const char pair[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        PutBytes(std::string_view(pair, 2));
      } else {
        const char single = static_cast<char>(code);
        PutBytes(std::string_view(&single, 1));
      }
      text.remove_prefix(character.length);
    }
  }

  FixedRow result() const { return {size_, unencodable_}; }

 private:
  void PutBytes(std::string_view bytes) {
    const std::size_t room = out_.size() - size_;
    const std::size_t kept = std::min(bytes.size(), room);
    std::copy_n(bytes.begin(), kept, out_.begin() + static_cast<std::ptrdiff_t>(size_));
    size_ += kept;
  }

  TableEncoding encoding_;
  std::span<char, kFixedRowBytes> out_;
  std::size_t size_ = 0;
  char32_t unencodable_ = 0;
};

bool IsOneOfColumns(std::size_t column, const ColumnMap& columns, Role a, Role b) {
  return column == columns.of(a) || column == columns.of(b);
}

}  // namespace

FixedRow FixRow(const TableRow& row, const RowReading& reading, const ColumnMap& columns,
                TableEncoding encoding, std::span<char, kFixedRowBytes> out) {
  RowWriter writer(encoding, out);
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
    return writer.result();
  }
  const bool pupil = reading.kind == RowKind::kPupil;
  const std::size_t count = pupil ? std::max<std::size_t>(cells.count, kRoleCount) : cells.count;
  std::array<char, 256> number{};
  for (std::size_t c = 0; c < count; ++c) {
    if (c > 0) writer.Put(",");
    const Cell& cell = cells.at(c);
    std::string_view text = cell.text;
    if (pupil && IsOneOfColumns(c, columns, Role::kName, Role::kCode)) {
      text = WithoutInvisibleEnds(text, encoding).text;
    } else if (pupil && IsOneOfColumns(c, columns, Role::kExamNumber, Role::kScore)) {
      const PersonNumber read = ReadNumber(text, encoding);
      const bool typed = read.full_width || read.typed_minus || read.exponent;
      if (read.kind == NumberKind::kNumber && typed) {
        const std::string_view visible = WithoutInvisibleEnds(text, encoding).text;
        const std::size_t size = PlainNumberText(visible, encoding, number);
        if (size > 0) text = std::string_view(number.data(), size);
      }
    }
    writer.Put(text);
  }
  if (cells.count == kRowCells && !cells.rest.empty()) {
    writer.Put(",");
    writer.Put(cells.rest);
  }
  return writer.result();
}

}  // namespace tw
