#include "textio/output.h"

#include <cstddef>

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
    sink_.Put(bytes);
  }
  void Skip(int columns) { pending_blanks_ += columns; }
  void EndLine() {
    pending_blanks_ = 0;
    sink_.Put(kLineEnd);
  }
  void KeepOpen() { keep_open_ = true; }

  void Integer(int width) {
    PutPendingBlanks();
    FieldBuffer field;
    sink_.Put(RenderInteger(NextValue().integer, width, field));
  }
  void Real(int width, int decimals) {
    PutPendingBlanks();
    FieldBuffer field;
    sink_.Put(RenderReal(NextValue().real, width, decimals, field));
  }
  void Bytes(int width) {
    PutPendingBlanks();
    std::string_view bytes = NextValue().bytes;
    if (width >= 0) {
      const std::size_t columns = static_cast<std::size_t>(width);
      if (bytes.size() > columns) bytes = bytes.substr(0, columns);
      PutBlanks(columns - bytes.size());  // shorter values are right-aligned
    }
    sink_.Put(bytes);
  }

  void Finish() {
    if (!keep_open_) sink_.Put(kLineEnd);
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
      sink_.Put(kBlanks.substr(0, chunk));
      count -= chunk;
    }
  }

  std::span<const Value> values_;
  ByteSink& sink_;
  std::size_t next_value_ = 0;
  int pending_blanks_ = 0;
  bool keep_open_ = false;
};

}  // namespace

void RunStatement(std::string_view layout, std::span<const Value> values, ByteSink& sink) {
  StatementRunner runner(values, sink);
  layout::Walk(layout, runner);
  runner.Finish();
}

}  // namespace tw
