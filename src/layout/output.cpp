/*
 * Runs a compiled layout by appending each operation's text, then its field, to one buffer.
 * Appends that fit ask Room() for space, write there and advance size_. Room() empties the buffer
 * into the sink when space runs short, and a last Flush() sends the rest.
 */
#include "layout/output.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "layout/fields.h"

namespace tw {

void StatementBytes::Put(std::string_view bytes) {
  if (bytes.size() > kCapacity) {
    // Gathered bytes go first, or the oversized piece would overtake them.
    Flush();
    sink_.Put(bytes);
    return;
  }
  std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  size_ += bytes.size();
}

// A short run is copied in one fixed-size move, which the compiler turns
// into a couple of loads and stores, instead of a call that has to look at
// the size first; the program's texts have the slack for it.
void StatementBytes::PutText(const layout::Program& program, const layout::Op& op) {
  if (op.text_size > kShortText) {
    Put(program.text(op));
    return;
  }
  // Bytes past text_size are copied too but not counted, so the next append overwrites them.
  std::memcpy(Room(kShortText), program.text_data(op), kShortText);
  size_ += op.text_size;
}

void StatementBytes::PutBlanks(std::size_t count) {
  // With 100 bytes gathered, 600 blanks send out the 100, then 512 blanks, and leave 88 gathered.
  while (count > 0) {
    const std::size_t chunk = count < kCapacity ? count : kCapacity;
    std::memset(Room(chunk), ' ', chunk);
    size_ += chunk;
    count -= chunk;
  }
}

void StatementBytes::PutInteger(std::int32_t value, int width) {
  const FieldSpace room(Room(layout::kMaxFieldWidth), layout::kMaxFieldWidth);
  size_ += RenderInteger(value, width, room).size();
}

void StatementBytes::PutReal(float value, int width, int decimals) {
  const FieldSpace room(Room(layout::kMaxFieldWidth), layout::kMaxFieldWidth);
  size_ += RenderReal(value, width, decimals, room).size();
}

void StatementBytes::PutBytes(std::string_view bytes, int width) {
  if (width >= 0) {
    const std::size_t columns = static_cast<std::size_t>(width);
    // Cutting first keeps the unsigned subtraction below from wrapping: at width 5, 7 bytes become
    // 5 without blanks, while 3 get 2 blanks.
    if (bytes.size() > columns) bytes = bytes.substr(0, columns);
    PutBlanks(columns - bytes.size());
  }
  Put(bytes);
}

void StatementBytes::Flush() {
  if (size_ > 0) sink_.Put(std::string_view(bytes_.data(), size_));
  size_ = 0;
}

char* StatementBytes::Room(std::size_t size) {
  if (size > kCapacity - size_) Flush();
  return bytes_.data() + size_;
}

void RunCompiledLayout(const layout::Program& program, std::span<const Value> values,
                       ByteSink& sink) {
  StatementBytes staging(sink);
  // Moves on only at operations with a field, so values must match the fields in number, order and
  // kind.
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
