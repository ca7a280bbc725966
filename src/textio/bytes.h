// Small helpers over byte strings. Only the byte 0x20 counts as a blank.
#ifndef TALLYWEAVE_TEXTIO_BYTES_H_
#define TALLYWEAVE_TEXTIO_BYTES_H_

#include <array>
#include <charconv>
#include <cstddef>
#include <string_view>

namespace tw {

// 1-based position of the first occurrence of `pattern` in `text`; 0 when it
// does not occur.
constexpr std::size_t FirstOccurrence(std::string_view text, std::string_view pattern) {
  const std::size_t at = text.find(pattern);
  return at == std::string_view::npos ? 0 : at + 1;
}

// The bytes without their trailing blanks; leading blanks stay.
constexpr std::string_view TrimTrailingBlanks(std::string_view bytes) {
  const std::size_t last = bytes.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : bytes.substr(0, last + 1);
}

template <class Buffer>
constexpr std::string_view View(const Buffer& buffer) {
  return std::string_view(buffer.data(), buffer.size());
}

// Text put together in storage of a fixed size, for the few messages that
// are built from pieces at run time. What does not fit is cut.
template <std::size_t Capacity>
class FixedText {
 public:
  FixedText& Append(std::string_view bytes) {
    const std::size_t room = Capacity - size_;
    const std::size_t count = bytes.size() < room ? bytes.size() : room;
    bytes.copy(text_.data() + size_, count);
    size_ += count;
    return *this;
  }
  FixedText& Append(long long number) {
    char digits[24];
    const auto converted = std::to_chars(digits, digits + sizeof digits, number);
    return Append(std::string_view(digits, static_cast<std::size_t>(converted.ptr - digits)));
  }
  std::string_view view() const { return std::string_view(text_.data(), size_); }

 private:
  std::array<char, Capacity> text_{};
  std::size_t size_ = 0;
};

}  // namespace tw

#endif  // TALLYWEAVE_TEXTIO_BYTES_H_
