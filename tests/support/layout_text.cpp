/*
 * Carries out a layout by handing layout::Walk a runner, which takes the values in order and
 * stages the bytes of each item. Blanks from skips are held back until something is written after
 * them on the line. Finish must follow the walk, since it adds the closing line end, unless the
 * line is kept open, and flushes what is staged.
 */
#include "support/layout_text.h"

#include <cstddef>

#include "layout/layout.h"

namespace tw::testing {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Carries out a statement item by item as the layout's text lists them.
class StatementRunner {
 public:
  StatementRunner(std::span<const Value> values, ByteSink& sink)
      : values_(values), staging_(sink) {}

  void Literal(std::string_view bytes) {
    PutPendingBlanks();
    staging_.Put(bytes);
  }
  // nX: blanks that only a later text or field on the line writes.
  void Skip(int columns) { pending_blanks_ += columns; }
  void EndLine() {
    // Skipped columns at the end of a line write nothing: 5X just before it leaves no blanks.
    pending_blanks_ = 0;
    staging_.Put(kLineEnd);
  }
  void KeepOpen() { keep_open_ = true; }
  void Integer(int width) {
    PutPendingBlanks();
    staging_.PutInteger(NextValue().integer, width);
  }
  void Real(int width, int decimals) {
    PutPendingBlanks();
    staging_.PutReal(NextValue().real, width, decimals);
  }
  void Bytes(int width) {
    PutPendingBlanks();
    staging_.PutBytes(NextValue().bytes, width);
  }

  void Finish() {
    if (!keep_open_) staging_.Put(kLineEnd);
    staging_.Flush();
  }

 private:
  // The caller must supply a value for each field of the layout, as the index is used unchecked.
  const Value& NextValue() { return values_[next_value_++]; }

  void PutPendingBlanks() {
    staging_.PutBlanks(static_cast<std::size_t>(pending_blanks_));
    pending_blanks_ = 0;
  }

  std::span<const Value> values_;
  StatementBytes staging_;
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

}  // namespace tw::testing
