// A text converted to CP932 while compiling, for tests that hold the
// compile-time converter (encoding/cp932.h) against another one or use its
// result as a template argument. The terminating NUL of the literal is not
// part of the text; the unused tail of `bytes` is all NULs. A structural
// type, so a Cp932Text can be a template argument:
//
//   constexpr tw::testing::Cp932Text kTotal(u8"　　受験者総数：");
//   kTotal.view() is "\x81\x40\x81\x40\x8E\xF3\x8C\xB1\x8E\xD2\x91\x8D\x90\x94\x81\x46"
#ifndef TALLYWEAVE_TESTS_SUPPORT_CP932_TEXT_H_
#define TALLYWEAVE_TESTS_SUPPORT_CP932_TEXT_H_

#include <cstddef>
#include <string_view>

#include "encoding/cp932.h"

namespace tw::testing {

template <std::size_t N>
struct Cp932Text {
  // Implicit, so that a u8"..." literal can stand where a Cp932Text template
  // argument is expected.
  consteval Cp932Text(const char8_t (&utf8)[N])
      : size(Utf8ToCp932(std::u8string_view(utf8, utf8[N - 1] == u8'\0' ? N - 1 : N), bytes)) {}

  constexpr std::string_view view() const { return std::string_view(bytes, size); }

  char bytes[N] = {};
  std::size_t size = 0;
};

}  // namespace tw::testing

#endif  // TALLYWEAVE_TESTS_SUPPORT_CP932_TEXT_H_
