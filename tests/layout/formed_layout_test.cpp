#include "layout/formed_layout.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tw {
namespace {

constexpr auto kFormed = Formed<[](LayoutForm& form) {
  form << u8"(" << 0 << std::string_view(",i") << 7 << u8",f" << 10 << u8"." << 123 << u8"点)";
}>();

// Numbers of one and of several digits, ASCII and UTF-8 pieces, and storage
// of exactly the formed size with its closing zero.
TEST(FormedLayoutTest, PutsPiecesAndNumbersTogetherInStorageOfTheirSize) {
  constexpr std::u8string_view kExpected = u8"(0,i7,f10.123点)";
  static_assert(sizeof kFormed.text == kExpected.size() + 1);
  EXPECT_EQ(std::u8string_view(kFormed.text), kExpected);
}

}  // namespace
}  // namespace tw
