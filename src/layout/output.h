// Output statements: a layout and its values turned into the bytes of lines.
//
// Every line ends with CR LF, written here and translated by nothing on the
// way. nX items become pending blanks, written only when a text or a field
// follows on the same line, so no line ever ends in blanks that came from an
// X item. A statement ends its last line unless its layout holds '$'; then
// the line stays open and the next statement on the unit continues it (a
// prompt, with the answer typed right behind it).
#ifndef TALLYWEAVE_LAYOUT_OUTPUT_H_
#define TALLYWEAVE_LAYOUT_OUTPUT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "layout/layout.h"

namespace tw {

// One value of an output statement, tagged with the kind of field it fills.
struct Value {
  layout::ValueKind kind;
  std::int32_t integer = 0;
  float real = 0.0f;
  std::string_view bytes;

  Value(std::int32_t v) : kind(layout::ValueKind::kInteger), integer(v) {}  // NOLINT
  Value(float v) : kind(layout::ValueKind::kReal), real(v) {}               // NOLINT
  Value(std::string_view v) : kind(layout::ValueKind::kBytes), bytes(v) {}  // NOLINT
};

// Where a statement's bytes go, in order.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Put(std::string_view bytes) = 0;
};

// The N values of a statement, as RunCompiledLayout takes them (view()).
// One spare element keeps the array non-empty for a statement without
// values.
template <std::size_t N>
struct StatementValues {
  template <class... Args>
  explicit StatementValues(const Args&... args) : values{Value(args)..., Value(std::int32_t{0})} {}
  std::span<const Value> view() const { return std::span<const Value>(values.data(), N); }
  std::array<Value, N + 1> values;
};

// Output held back in a block that must reach its file before the program
// waits for the user, so that a run ended while it waits (a closed console
// window, an interrupt) loses none of it.
class PendingOutput {
 public:
  // Writes the held-back bytes; a failure ends the run with a failure
  // report that gives `place`.
  virtual void WriteOut(SourcePlace place) = 0;

 protected:
  ~PendingOutput() = default;
};

// Copies into `block`, after its first `filled` bytes, as much of `bytes` as
// fits; advances `filled` and returns the bytes that did not fit. Both
// buffered channels collect a statement's bytes this way.
inline std::string_view FillBlock(std::span<char> block, std::size_t& filled,
                                  std::string_view bytes) {
  const std::size_t room = block.size() - filled;
  const std::size_t chunk = bytes.size() < room ? bytes.size() : room;
  bytes.copy(block.data() + filled, chunk);
  filled += chunk;
  return bytes.substr(chunk);
}

// A statement's bytes, gathered and handed on to a sink in few pieces: a
// row of the report is some twenty texts and fields, and reaches its sink in
// one piece. Numeric fields are rendered straight into the gathered bytes.
// Nothing reaches the sink before Flush() unless the gathered bytes fill
// the buffer.
class StatementBytes {
 public:
  explicit StatementBytes(ByteSink& sink) : sink_(sink) {}
  StatementBytes(const StatementBytes&) = delete;
  StatementBytes& operator=(const StatementBytes&) = delete;

  void Put(std::string_view bytes);
  // The fixed bytes of a compiled operation.
  void PutText(const layout::Program& program, const layout::Op& op);
  void PutBlanks(std::size_t count);
  void PutInteger(std::int32_t value, int width);      // Iw
  void PutReal(float value, int width, int decimals);  // Fw.d
  // A: the value as long as it is; Aw (width >= 0): cut to w bytes, or
  // right-aligned in them when shorter.
  void PutBytes(std::string_view bytes, int width);
  void Flush();

 private:
  static constexpr std::size_t kCapacity = 512;
  static constexpr std::size_t kShortText = layout::Program::kTextSlack;
  static_assert(kShortText <= kCapacity && layout::kMaxFieldWidth <= kCapacity);

  // Room for `size` more bytes (at most kCapacity) after the gathered ones.
  char* Room(std::size_t size);

  std::array<char, kCapacity> bytes_;
  std::size_t size_ = 0;
  ByteSink& sink_;
};

// Carries out one statement from its layout compiled when the program was
// built (Layout<...>::program(); program.compiled() must hold); writes its
// bytes to `sink`. Every statement of the program runs this way.
void RunCompiledLayout(const layout::Program& program, std::span<const Value> values,
                       ByteSink& sink);

}  // namespace tw

#endif  // TALLYWEAVE_LAYOUT_OUTPUT_H_
