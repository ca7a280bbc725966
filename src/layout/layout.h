// The layout notation in which every output statement describes its lines.
//
// A layout is a fixed text in parentheses listing items separated by commas:
//
//   'text'   the bytes between the apostrophes ('' stands for one apostrophe)
//   nHtext   the n bytes after the H, copied literally (commas included)
//   nX       n columns to the right (pending blanks, see output.h)
//   /        end of the current line
//   $        the statement leaves its last line open (a prompt)
//   Iw       integer field of w columns          rIw  r such fields
//   Fw.d     real field, d decimals              rFw.d
//   A, Aw    byte string as long as it is, or in w columns
//   r(...)   the items in parentheses, r times
//
// Blanks between items are ignored and letters may be in either case.
//
// Layouts are written in the source as UTF-8 (u8"...") so that Japanese texts
// stay readable; a Layout converts them to code page 932 when the program is
// built and checks, also when the program is built, that the layout is well
// formed and that the values given to the statement match its data items in
// number and type (Iw: std::int32_t, Fw.d: float, A/Aw: std::string_view).
// A bad layout or a wrong value does not compile.
#ifndef TALLYWEAVE_LAYOUT_LAYOUT_H_
#define TALLYWEAVE_LAYOUT_LAYOUT_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <type_traits>

#include "encoding/cp932.h"
#include "layout/source_place.h"

namespace tw {

namespace layout {

enum class ValueKind { kInteger, kReal, kBytes };

// Widths beyond these are of no use to the program and would only invite
// overflow in the field renderers.
inline constexpr int kMaxFieldWidth = 15;
inline constexpr int kMaxByteFieldWidth = 255;
inline constexpr int kMaxDecimals = 9;

// These are deliberately not constexpr: reaching one while a layout is checked
// at build time stops the build, and the function's name tells why. At run
// time they are unreachable, since every layout was checked when built.
[[noreturn]] inline void LayoutFault() { std::abort(); }
[[noreturn]] inline void LayoutMustBeInParentheses() { LayoutFault(); }
[[noreturn]] inline void UnbalancedParenthesesInLayout() { LayoutFault(); }
[[noreturn]] inline void UnterminatedTextInLayout() { LayoutFault(); }
[[noreturn]] inline void CountedTextRunsPastLayout() { LayoutFault(); }
[[noreturn]] inline void UnknownItemInLayout() { LayoutFault(); }
[[noreturn]] inline void FieldWidthOutOfRange() { LayoutFault(); }
[[noreturn]] inline void RepeatCountOutOfRange() { LayoutFault(); }
[[noreturn]] inline void MoreValuesThanDataItems() { LayoutFault(); }
[[noreturn]] inline void FewerValuesThanDataItems() { LayoutFault(); }
[[noreturn]] inline void ValueTypeDoesNotMatchDataItem() { LayoutFault(); }
[[noreturn]] inline void LayoutTooLargeToCompile() { LayoutFault(); }

constexpr char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Walks a layout and tells a visitor what each item asks for. The visitor
// provides:
//   Literal(std::string_view bytes)   bytes of a text item
//   Skip(int n)                       nX
//   EndLine()                         /
//   KeepOpen()                        $
//   Integer(int w), Real(int w, int d), Bytes(int w)  (w = -1 for plain A)
// The same walk checks layouts at build time and carries them out at run
// time, so the two can never disagree.
template <class Visitor>
class Walker {
 public:
  constexpr Walker(std::string_view text, Visitor& visitor) : text_(text), visitor_(visitor) {}

  constexpr void Run() {
    SkipBlanks();
    if (AtEnd() || text_[pos_] != '(') LayoutMustBeInParentheses();
    ++pos_;
    WalkGroup();
    SkipBlanks();
    if (!AtEnd()) UnbalancedParenthesesInLayout();
  }

 private:
  constexpr bool AtEnd() const { return pos_ >= text_.size(); }

  constexpr void SkipBlanks() {
    while (!AtEnd() && text_[pos_] == ' ') ++pos_;
  }

  constexpr int Number() {
    int value = 0;
    SkipBlanks();
    while (!AtEnd() && IsDigit(text_[pos_])) {
      value = value * 10 + (text_[pos_] - '0');
      if (value > 100000) FieldWidthOutOfRange();
      ++pos_;
      SkipBlanks();
    }
    return value;
  }

  constexpr bool NextIsDigit() {
    SkipBlanks();
    return !AtEnd() && IsDigit(text_[pos_]);
  }

  // Walks items up to and including the ')' that closes the group opened
  // just before `pos_`.
  constexpr void WalkGroup() {
    for (;;) {
      SkipBlanks();
      if (AtEnd()) UnbalancedParenthesesInLayout();
      const char c = text_[pos_];
      if (c == ')') {
        ++pos_;
        return;
      }
      if (c == ',') {
        ++pos_;
        continue;
      }
      WalkItem();
    }
  }

  constexpr void WalkItem() {
    const char c = text_[pos_];
    if (c == '/') {
      ++pos_;
      visitor_.EndLine();
      return;
    }
    if (c == '$') {
      ++pos_;
      visitor_.KeepOpen();
      return;
    }
    if (c == '\'') {
      ++pos_;
      WalkQuotedText();
      return;
    }
    const bool counted = IsDigit(c);
    const int count = counted ? Number() : 1;
    if (AtEnd()) UnknownItemInLayout();
    if (counted && count < 1) RepeatCountOutOfRange();
    const char item = Upper(text_[pos_]);
    ++pos_;
    switch (item) {
      case 'H':
        if (!counted) UnknownItemInLayout();
        WalkCountedText(count);
        return;
      case 'X':
        if (!counted) UnknownItemInLayout();
        visitor_.Skip(count);
        return;
      case '(':
        WalkRepeatedGroup(count);
        return;
      case 'I':
        RepeatField(count, [this](int w) { visitor_.Integer(w); });
        return;
      case 'F':
        WalkRealFields(count);
        return;
      case 'A':
        WalkByteFields(count);
        return;
      default:
        UnknownItemInLayout();
    }
  }

  constexpr void WalkQuotedText() {
    std::size_t start = pos_;
    for (;;) {
      if (AtEnd()) UnterminatedTextInLayout();
      if (text_[pos_] != '\'') {
        ++pos_;
        continue;
      }
      if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
        // A doubled apostrophe stands for one: emit up to and including
        // the first, skip the second.
        visitor_.Literal(text_.substr(start, pos_ + 1 - start));
        pos_ += 2;
        start = pos_;
        continue;
      }
      if (pos_ > start) visitor_.Literal(text_.substr(start, pos_ - start));
      ++pos_;
      return;
    }
  }

  constexpr void WalkCountedText(int length) {
    if (pos_ + static_cast<std::size_t>(length) > text_.size()) CountedTextRunsPastLayout();
    visitor_.Literal(text_.substr(pos_, static_cast<std::size_t>(length)));
    pos_ += static_cast<std::size_t>(length);
  }

  constexpr void WalkRepeatedGroup(int count) {
    const std::size_t start = pos_;
    for (int i = 0; i < count; ++i) {
      pos_ = start;
      WalkGroup();
    }
  }

  template <class Emit>
  constexpr void RepeatField(int count, Emit emit) {
    const int width = FieldWidth(kMaxFieldWidth);
    for (int i = 0; i < count; ++i) emit(width);
  }

  constexpr int FieldWidth(int max_width) {
    if (!NextIsDigit()) FieldWidthOutOfRange();
    const int width = Number();
    if (width < 1 || width > max_width) FieldWidthOutOfRange();
    return width;
  }

  constexpr void WalkRealFields(int count) {
    const int width = FieldWidth(kMaxFieldWidth);
    SkipBlanks();
    if (AtEnd() || text_[pos_] != '.') UnknownItemInLayout();
    ++pos_;
    if (!NextIsDigit()) FieldWidthOutOfRange();
    const int decimals = Number();
    if (decimals > kMaxDecimals || decimals >= width) FieldWidthOutOfRange();
    for (int i = 0; i < count; ++i) visitor_.Real(width, decimals);
  }

  constexpr void WalkByteFields(int count) {
    int width = -1;
    if (NextIsDigit()) width = FieldWidth(kMaxByteFieldWidth);
    for (int i = 0; i < count; ++i) visitor_.Bytes(width);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  Visitor& visitor_;
};

template <class Visitor>
constexpr void Walk(std::string_view text, Visitor& visitor) {
  Walker<Visitor>(text, visitor).Run();
}

template <class T>
struct KindOf;  // only the three value types below may fill a field
template <>
struct KindOf<std::int32_t> {
  static constexpr ValueKind value = ValueKind::kInteger;
};
template <>
struct KindOf<float> {
  static constexpr ValueKind value = ValueKind::kReal;
};
template <>
struct KindOf<std::string_view> {
  static constexpr ValueKind value = ValueKind::kBytes;
};

// Build-time check that the statement's values fill the data items exactly.
template <std::size_t N>
class ValueChecker {
 public:
  constexpr explicit ValueChecker(const ValueKind (&kinds)[N + 1]) {
    for (std::size_t i = 0; i < N; ++i) kinds_[i] = kinds[i];
  }
  constexpr void Literal(std::string_view) {}
  constexpr void Skip(int) {}
  constexpr void EndLine() {}
  constexpr void KeepOpen() {}
  constexpr void Integer(int) { Take(ValueKind::kInteger); }
  constexpr void Real(int, int) { Take(ValueKind::kReal); }
  constexpr void Bytes(int) { Take(ValueKind::kBytes); }
  constexpr void Finish() const {
    if (used_ != N) MoreValuesThanDataItems();
  }

 private:
  constexpr void Take(ValueKind kind) {
    if (used_ >= N) FewerValuesThanDataItems();
    if (kinds_[used_] != kind) ValueTypeDoesNotMatchDataItem();
    ++used_;
  }

  ValueKind kinds_[N + 1] = {};
  std::size_t used_ = 0;
};

// The longest layout, in code page 932 bytes, that a statement may have.
inline constexpr std::size_t kMaxLayoutBytes = 320;

// The field an operation of a compiled layout ends with, if any.
enum class FieldKind : std::uint8_t { kNone, kInteger, kReal, kBytes };

// One operation of a compiled layout: a run of fixed bytes, then at most one
// field. The fixed bytes are everything the statement writes between two
// fields: texts, the blanks of moves that a later text or field puts on the
// line, and line ends.
struct Op {
  std::uint16_t text_start = 0;  // the fixed bytes in the program's text
  std::uint16_t text_size = 0;
  FieldKind field = FieldKind::kNone;
  std::uint8_t decimals = 0;  // kReal
  std::int32_t width = 0;     // columns of the field; -1 for a plain A
};

// A layout walked once, when the program is built, into the bytes a
// statement writes: repeats unrolled, moves turned into the blanks they end
// up as (none at the end of a line or of the statement), line ends and the
// statement's last line end written out, and everything between two fields
// joined into one run of text. A statement at run time only copies those
// runs and renders its fields, without reading the layout again.
//
// A layout counts as too large when its items, taken as steps the way the
// layout reads (a run of neighbouring texts, of neighbouring moves, a line
// end, a field), number more than kMaxSteps, or when its fixed bytes do not
// fit kMaxTextBytes. Such a layout is marked uncompiled, and a Layout of it
// does not build: no statement of the program ever reads its layout at run
// time.
class Program {
 public:
  static constexpr std::size_t kMaxSteps = 40;
  static constexpr std::size_t kMaxTextBytes = 400;
  // Texts may be read this many bytes at a time, past their ends: short
  // runs are copied in one fixed-size move.
  static constexpr std::size_t kTextSlack = 16;

  // The layout `text` compiled: walked, then finished.
  static constexpr Program Compile(std::string_view text) {
    Program program;
    Walk(text, program);
    program.Finish();
    return program;
  }

  constexpr bool compiled() const { return compiled_; }
  constexpr const Op* begin() const { return ops_; }
  constexpr const Op* end() const { return ops_ + op_count_; }
  constexpr std::string_view text(const Op& op) const {
    return std::string_view(text_ + op.text_start, op.text_size);
  }
  // The first byte of an operation's text, with kTextSlack readable bytes
  // after it even where the text is shorter.
  constexpr const char* text_data(const Op& op) const { return text_ + op.text_start; }

  // The visitor of Walker.
  constexpr void Literal(std::string_view bytes) {
    CountStep(StepKind::kText);
    PutPendingBlanks();
    Append(bytes);
  }
  constexpr void Skip(int columns) {
    CountStep(StepKind::kSkip);
    // Blanks beyond the text's room can only make the layout too large; the
    // cap keeps the count itself from overflowing.
    pending_blanks_ += columns;
    if (pending_blanks_ > kMaxTextBytes) pending_blanks_ = kMaxTextBytes + 1;
  }
  constexpr void EndLine() {
    CountStep(StepKind::kOther);
    pending_blanks_ = 0;  // blanks from moves never end a line
    Append("\r\n");
  }
  constexpr void KeepOpen() { keep_open_ = true; }
  constexpr void Integer(int width) { AddField(FieldKind::kInteger, width, 0); }
  constexpr void Real(int width, int decimals) { AddField(FieldKind::kReal, width, decimals); }
  constexpr void Bytes(int width) { AddField(FieldKind::kBytes, width, 0); }

 private:
  // After the walk: the statement's last line end, unless the layout keeps
  // the line open, and the text after the last field.
  constexpr void Finish() {
    pending_blanks_ = 0;
    if (!keep_open_) Append("\r\n");
    if (compiled_ && ops_[op_count_].text_size > 0) ++op_count_;
  }

  enum class StepKind : std::uint8_t { kNone, kText, kSkip, kOther };

  constexpr void CountStep(StepKind kind) {
    // Neighbouring texts are one step, and so are neighbouring moves.
    if (kind != StepKind::kOther && kind == last_step_) return;
    last_step_ = kind;
    if (++step_count_ > kMaxSteps) compiled_ = false;
  }

  constexpr void PutPendingBlanks() {
    for (; pending_blanks_ > 0; --pending_blanks_) Append(" ");
  }

  // Adds to the text of the operation being built, the one after the last.
  constexpr void Append(std::string_view bytes) {
    if (!compiled_) return;
    if (bytes.size() > kMaxTextBytes - text_size_) {
      compiled_ = false;
      return;
    }
    for (char byte : bytes) text_[text_size_++] = byte;
    ops_[op_count_].text_size =
        static_cast<std::uint16_t>(ops_[op_count_].text_size + bytes.size());
  }

  // Ends the operation being built with a field and starts the next one.
  constexpr void AddField(FieldKind field, int width, int decimals) {
    CountStep(StepKind::kOther);
    PutPendingBlanks();
    if (!compiled_) return;
    Op& op = ops_[op_count_++];
    op.field = field;
    op.width = width;
    op.decimals = static_cast<std::uint8_t>(decimals);
    ops_[op_count_].text_start = static_cast<std::uint16_t>(text_size_);
  }

  // One more than the steps allow fields, for the text after the last one.
  Op ops_[kMaxSteps + 1] = {};
  char text_[kMaxTextBytes + kTextSlack] = {};
  std::size_t op_count_ = 0;
  std::size_t text_size_ = 0;
  std::size_t step_count_ = 0;
  std::size_t pending_blanks_ = 0;
  StepKind last_step_ = StepKind::kNone;
  bool compiled_ = true;
  bool keep_open_ = false;
};

}  // namespace layout

// A layout checked against the value types Args when the program is built.
// Constructed implicitly from a u8"..." literal at the statement.
template <class... Args>
class Layout {
 public:
  template <std::size_t N>
  consteval Layout(const char8_t (&utf8)[N], SourcePlace place = SourcePlace::Here())
      : place_(place) {
    static_assert(N <= layout::kMaxLayoutBytes, "layout too long");
    size_ = Utf8ToCp932(std::u8string_view(utf8, N - 1), bytes_);
    constexpr layout::ValueKind kinds[] = {layout::KindOf<Args>::value..., layout::ValueKind{}};
    layout::ValueChecker<sizeof...(Args)> checker(kinds);
    layout::Walk(text(), checker);
    checker.Finish();
    program_ = layout::Program::Compile(text());
    if (!program_.compiled()) layout::LayoutTooLargeToCompile();
  }

  constexpr std::string_view text() const { return std::string_view(bytes_, size_); }
  constexpr SourcePlace place() const { return place_; }
  // The layout compiled for running.
  constexpr const layout::Program& program() const { return program_; }

 private:
  char bytes_[layout::kMaxLayoutBytes] = {};
  std::size_t size_ = 0;
  SourcePlace place_;
  layout::Program program_;
};

}  // namespace tw

#endif  // TALLYWEAVE_LAYOUT_LAYOUT_H_
