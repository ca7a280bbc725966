#include "textio/output.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "textio/fields.h"

namespace tw {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kBlanks = "                                ";

class StatementRunner {
 public:
  StatementRunner(std::span<const Value> values, ByteSink& sink) : values_(values), sink_(sink) {}

  void Literal(std::string_view bytes) {
    PutPendingBlanks();
    Put(bytes);
  }
  void Skip(int columns) { pending_blanks_ += columns; }
  void EndLine() {
    pending_blanks_ = 0;
    Put(kLineEnd);
  }
  void KeepOpen() { keep_open_ = true; }

  // Numeric fields are rendered straight into the staging buffer.
  void Integer(int width) {
    PutPendingBlanks();
    Keep(RenderInteger(NextValue().integer, width, FieldRoom()));
  }
  void Real(int width, int decimals) {
    PutPendingBlanks();
    Keep(RenderReal(NextValue().real, width, decimals, FieldRoom()));
  }
  void Bytes(int width) {
    PutPendingBlanks();
    std::string_view bytes = NextValue().bytes;
    if (width >= 0) {
      const std::size_t columns = static_cast<std::size_t>(width);
      if (bytes.size() > columns) bytes = bytes.substr(0, columns);
      PutBlanks(columns - bytes.size());  // shorter values are right-aligned
    }
    Put(bytes);
  }

  void Finish() {
    if (!keep_open_) Put(kLineEnd);
    Flush();
  }

 private:
  const Value& NextValue() { return values_[next_value_++]; }

  void PutPendingBlanks() {
    PutBlanks(static_cast<std::size_t>(pending_blanks_));
    pending_blanks_ = 0;
  }

  void PutBlanks(std::size_t count) {
    while (count > 0) {
      const std::size_t chunk = count < kBlanks.size() ? count : kBlanks.size();
      Put(kBlanks.substr(0, chunk));
      count -= chunk;
    }
  }

  // The statement's bytes are gathered here and handed on in few pieces:
  // a row of the report is some twenty texts and fields.
  void Put(std::string_view bytes) {
    if (bytes.size() > staged_.size() - staged_size_) {
      Flush();
      if (bytes.size() > staged_.size()) {
        sink_.Put(bytes);
        return;
      }
    }
    std::memcpy(staged_.data() + staged_size_, bytes.data(), bytes.size());
    staged_size_ += bytes.size();
  }

  // Room for one numeric field at the end of the staged bytes.
  FieldSpace FieldRoom() {
    if (staged_.size() - staged_size_ < layout::kMaxFieldWidth) Flush();
    return FieldSpace(staged_.data() + staged_size_, layout::kMaxFieldWidth);
  }
  // Takes a field rendered into FieldRoom() into the staged bytes.
  void Keep(std::string_view field) { staged_size_ += field.size(); }

  void Flush() {
    if (staged_size_ > 0) sink_.Put(std::string_view(staged_.data(), staged_size_));
    staged_size_ = 0;
  }

  std::array<char, 512> staged_;
  std::size_t staged_size_ = 0;
  std::span<const Value> values_;
  ByteSink& sink_;
  std::size_t next_value_ = 0;
  int pending_blanks_ = 0;
  bool keep_open_ = false;
};

}  // namespace

void RunLayoutText(std::string_view layout, std::span<const Value> values, ByteSink& sink) {
  StatementRunner runner(values, sink);
  layout::Walk(layout, runner);
  runner.Finish();
}

void RunCompiledLayout(const layout::Program& program, std::span<const Value> values,
                       ByteSink& sink) {
  StatementRunner runner(values, sink);
  for (const layout::Op& op : program) {
    switch (op.kind) {
      case layout::OpKind::kText:
        runner.Literal(program.text(op));
        break;
      case layout::OpKind::kSkip:
        runner.Skip(op.width);
        break;
      case layout::OpKind::kEndLine:
        runner.EndLine();
        break;
      case layout::OpKind::kInteger:
        runner.Integer(op.width);
        break;
      case layout::OpKind::kReal:
        runner.Real(op.width, op.decimals);
        break;
      case layout::OpKind::kBytes:
        runner.Bytes(op.width);
        break;
    }
  }
  if (program.keeps_line_open()) runner.KeepOpen();
  runner.Finish();
}

}  // namespace tw
