// Bad layouts must not build. Compiled by ctest once as it is, when every
// layout below is good and it must compile, and once per TW_BAD_LAYOUT_*
// macro, which swaps one layout for a bad twin and must not compile. Each
// bad twin differs from its good one in the fault alone, so a test passes
// only for the fault it names.
#include <cstdint>
#include <string_view>

#include "layout/layout.h"

namespace {

#ifdef TW_BAD_LAYOUT_NOT_PARENTHESISED
constexpr tw::Layout<std::int32_t> kParenthesised(u8"i4");
#else
constexpr tw::Layout<std::int32_t> kParenthesised(u8"(i4)");
#endif

#ifdef TW_BAD_LAYOUT_UNBALANCED
constexpr tw::Layout<std::int32_t, std::int32_t> kBalanced(u8"(2(1h=,i4)");
#else
constexpr tw::Layout<std::int32_t, std::int32_t> kBalanced(u8"(2(1h=,i4))");
#endif

#ifdef TW_BAD_LAYOUT_EXTRA_CLOSING
constexpr tw::Layout<> kClosed(u8"('a'))");
#else
constexpr tw::Layout<> kClosed(u8"('a')");
#endif

#ifdef TW_BAD_LAYOUT_TOO_FEW_VALUES
constexpr tw::Layout<std::int32_t> kEnoughValues(u8"(i4,1x,i4)");
#else
constexpr tw::Layout<std::int32_t, std::int32_t> kEnoughValues(u8"(i4,1x,i4)");
#endif

#ifdef TW_BAD_LAYOUT_TOO_MANY_VALUES
constexpr tw::Layout<std::int32_t, float> kNoExtraValues(u8"(i4)");
#else
constexpr tw::Layout<std::int32_t> kNoExtraValues(u8"(i4)");
#endif

#ifdef TW_BAD_LAYOUT_WRONG_TYPE
constexpr tw::Layout<std::int32_t> kRightType(u8"(f6.2)");
#else
constexpr tw::Layout<float> kRightType(u8"(f6.2)");
#endif

#ifdef TW_BAD_LAYOUT_WRONG_ORDER
constexpr tw::Layout<std::string_view, std::int32_t> kRightOrder(u8"(i3,a10)");
#else
constexpr tw::Layout<std::int32_t, std::string_view> kRightOrder(u8"(i3,a10)");
#endif

#ifdef TW_BAD_LAYOUT_UNSUPPORTED_TYPE
constexpr tw::Layout<double> kSupportedType(u8"(f6.2)");
#else
constexpr tw::Layout<float> kSupportedType(u8"(f6.2)");
#endif

#ifdef TW_BAD_LAYOUT_UNKNOWN_ITEM
constexpr tw::Layout<std::int32_t> kKnownItem(u8"(q4)");
#else
constexpr tw::Layout<std::int32_t> kKnownItem(u8"(i4)");
#endif

#ifdef TW_BAD_LAYOUT_UNTERMINATED_TEXT
constexpr tw::Layout<> kTerminated(u8"('abc)");
#else
constexpr tw::Layout<> kTerminated(u8"('abc')");
#endif

#ifdef TW_BAD_LAYOUT_COUNTED_TEXT_PAST_END
constexpr tw::Layout<> kCountedText(u8"(9habc)");
#else
constexpr tw::Layout<> kCountedText(u8"(3habc)");
#endif

#ifdef TW_BAD_LAYOUT_ZERO_WIDTH
constexpr tw::Layout<std::int32_t> kWidth(u8"(i0)");
#else
constexpr tw::Layout<std::int32_t> kWidth(u8"(i1)");
#endif

#ifdef TW_BAD_LAYOUT_MISSING_DECIMALS
constexpr tw::Layout<float> kDecimals(u8"(f6)");
#else
constexpr tw::Layout<float> kDecimals(u8"(f6.2)");
#endif

// Twenty moves and texts and a field unroll to one step more than a
// compiled layout holds; nineteen fit.
#ifdef TW_BAD_LAYOUT_TOO_LARGE
constexpr tw::Layout<std::int32_t> kCompilable(u8"(20(1x,1h=),i3,$)");
#else
constexpr tw::Layout<std::int32_t> kCompilable(u8"(19(1x,1h=),i3,$)");
#endif

#ifdef TW_BAD_LAYOUT_ZERO_REPEAT
constexpr tw::Layout<> kRepeat(u8"(0(1h=))");
#else
constexpr tw::Layout<> kRepeat(u8"(1(1h=))");
#endif

}  // namespace
