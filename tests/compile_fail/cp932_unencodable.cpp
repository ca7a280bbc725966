// Builds only while every text converts to CP932. Compiled twice by ctest:
// as it is it must compile; with TW_EXPECT_COMPILE_ERROR defined it converts
// a euro sign, which code page 932 lacks, and must not compile.

#include <cstddef>
#include <string_view>

#include "encoding/cp932.h"

namespace {

// The size of `utf8` in CP932, converted while compiling.
constexpr std::size_t Cp932Size(std::u8string_view utf8) {
  char out[32] = {};
  return tw::Utf8ToCp932(utf8, out);
}

#ifdef TW_EXPECT_COMPILE_ERROR
constexpr std::size_t kPrice = Cp932Size(u8"受験料 5000€");
#else
constexpr std::size_t kPrice = Cp932Size(u8"受験料 5000円");
#endif

static_assert(kPrice != 0);

}  // namespace
