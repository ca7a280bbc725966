#include "textio/output.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "textio/fields.h"

namespace tw {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// A statement's bytes are gathered here and handed on in few pieces: a row
// of the report is some twenty texts and fields, and reaches its sink in one
// piece.
class Staging {
 public:
  explicit Staging(ByteSink& sink) : sink_(sink) {}

  void Put(std::string_view bytes) {
    if (bytes.size() > kCapacity) {
      Flush();
      sink_.Put(bytes);
      return;
    }
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
    size_ += bytes.size();
  }

  // The fixed bytes of a compiled operation. A short run is copied in one
  // fixed-size move, which the compiler turns into a couple of loads and
  // stores, instead of a call that has to look at the size first.
  void PutText(const layout::Program& program, const layout::Op& op) {
    if (op.text_size > kShortText) {
      Put(program.text(op));
      return;
    }
    std::memcpy(Room(kShortText), program.text_data(op), kShortText);
    size_ += op.text_size;
  }

  void PutBlanks(std::size_t count) {
    while (count > 0) {
      const std::size_t chunk = count < kCapacity ? count : kCapacity;
      std::memset(Room(chunk), ' ', chunk);
      size_ += chunk;
      count -= chunk;
    }
  }

  // Numeric fields are rendered straight into the staged bytes.
  void PutInteger(std::int32_t value, int width) {
    size_ += RenderInteger(value, width, FieldRoom()).size();
  }
  void PutReal(float value, int width, int decimals) {
    size_ += RenderReal(value, width, decimals, FieldRoom()).size();
  }

  // A: the value as long as it is; Aw: cut to w bytes, or right-aligned in
  // them when shorter.
  void PutBytes(std::string_view bytes, int width) {
    if (width >= 0) {
      const std::size_t columns = static_cast<std::size_t>(width);
      if (bytes.size() > columns) bytes = bytes.substr(0, columns);
      PutBlanks(columns - bytes.size());
    }
    Put(bytes);
  }

  void Flush() {
    if (size_ > 0) sink_.Put(std::string_view(bytes_.data(), size_));
    size_ = 0;
  }

 private:
  static constexpr std::size_t kCapacity = 512;
  static constexpr std::size_t kShortText = layout::Program::kTextSlack;
  static_assert(kShortText <= kCapacity && layout::kMaxFieldWidth <= kCapacity);

  // Room for `size` more bytes (at most kCapacity) after the staged ones.
  char* Room(std::size_t size) {
    if (size > kCapacity - size_) Flush();
    return bytes_.data() + size_;
  }
  FieldSpace FieldRoom() {
    return FieldSpace(Room(layout::kMaxFieldWidth), layout::kMaxFieldWidth);
  }

  std::array<char, kCapacity> bytes_;
  std::size_t size_ = 0;
  ByteSink& sink_;
};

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
  const Value& NextValue() { return values_[next_value_++]; }

  void PutPendingBlanks() {
    staging_.PutBlanks(static_cast<std::size_t>(pending_blanks_));
    pending_blanks_ = 0;
  }

  std::span<const Value> values_;
  Staging staging_;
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
  Staging staging(sink);
  const Value* value = values.data();
  for (const layout::Op& op : program) {
    staging.PutText(program, op);
    switch (op.field) {
      case layout::FieldKind::kNone:
        break;
      case layout::FieldKind::kInteger:
        staging.PutInteger(value++->integer, op.width);
        break;
      case layout::FieldKind::kReal:
        staging.PutReal(value++->real, op.width, op.decimals);
        break;
      case layout::FieldKind::kBytes:
        staging.PutBytes(value++->bytes, op.width);
        break;
    }
  }
  staging.Flush();
}

}  // namespace tw
