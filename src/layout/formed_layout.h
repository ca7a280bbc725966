// Layout texts put together when the program is built, from pieces and
// numbers stated elsewhere (the number of tables, the widths of fields), so
// that each such fact is stated once and the layout still reaches Layout's
// compile-time check as a literal would:
//
//   constexpr auto kText = Formed<[](LayoutForm& form) {
//     form << u8"(i" << kWidth << u8")";
//   }>();
//   static constexpr Layout<std::int32_t> kLayout(kText.text);
#ifndef TALLYWEAVE_LAYOUT_FORMED_LAYOUT_H_
#define TALLYWEAVE_LAYOUT_FORMED_LAYOUT_H_

#include <cstddef>
#include <string_view>

namespace tw {

// A layout text put together from pieces and non-negative numbers. With no
// storage it only counts the bytes, so that storage of the right size can
// be made.
class LayoutForm {
 public:
  constexpr explicit LayoutForm(char8_t* out) : out_(out) {}
  constexpr LayoutForm& operator<<(std::u8string_view piece) {
    for (const char8_t c : piece) Put(c);
    return *this;
  }
  constexpr LayoutForm& operator<<(std::string_view ascii) {
    for (const char c : ascii) Put(static_cast<char8_t>(c));
    return *this;
  }
  constexpr LayoutForm& operator<<(int number) {
    if (number >= 10) *this << number / 10;
    Put(static_cast<char8_t>(u8'0' + number % 10));
    return *this;
  }
  constexpr std::size_t size() const { return size_; }

 private:
  constexpr void Put(char8_t c) {
    if (out_ != nullptr) out_[size_] = c;
    ++size_;
  }

  char8_t* out_;
  std::size_t size_ = 0;
};

// A formed layout text, as a Layout takes a literal: its bytes and a zero.
template <std::size_t N>
struct FormedLayout {
  char8_t text[N + 1] = {};
};

// The layout text that `form(LayoutForm&)` puts together.
template <auto form>
constexpr auto Formed() {
  constexpr std::size_t size = [] {
    LayoutForm counting(nullptr);
    form(counting);
    return counting.size();
  }();
  FormedLayout<size> formed;
  LayoutForm writing(formed.text);
  form(writing);
  return formed;
}

}  // namespace tw

#endif  // TALLYWEAVE_LAYOUT_FORMED_LAYOUT_H_
