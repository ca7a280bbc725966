// Builds only while both languages of every phrase of the table check
// convert to CP932, since its output may be Shift_JIS in either language.
// Compiled twice by ctest: as it is it must compile; with
// TW_EXPECT_COMPILE_ERROR defined the English text holds an e with an acute
// accent, which code page 932 lacks, and must not compile.

#include "check/user_text.h"

namespace {

#ifdef TW_EXPECT_COMPILE_ERROR
constexpr tw::Phrase kGreeting(u8"ようこそ", u8"Welcome to the café");
#else
constexpr tw::Phrase kGreeting(u8"ようこそ", u8"Welcome to the cafe");
#endif

static_assert(!kGreeting.english.empty());

}  // namespace
