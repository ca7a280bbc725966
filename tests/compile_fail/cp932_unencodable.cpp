// Builds only while every text converts to CP932. Compiled twice by ctest:
// as it is it must compile; with TW_EXPECT_COMPILE_ERROR defined it converts
// a euro sign, which code page 932 lacks, and must not compile.

#include "textio/cp932.h"

namespace {

#ifdef TW_EXPECT_COMPILE_ERROR
constexpr tw::Cp932Text kPrice(u8"受験料 5000€");
#else
constexpr tw::Cp932Text kPrice(u8"受験料 5000円");
#endif

static_assert(!kPrice.view().empty());

}  // namespace
