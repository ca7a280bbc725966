// Small helpers over the byte strings that tests compare.
#ifndef TALLYWEAVE_TESTS_SUPPORT_TEXT_H_
#define TALLYWEAVE_TESTS_SUPPORT_TEXT_H_

#include <string_view>

namespace tw::testing {

inline bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace tw::testing

#endif  // TALLYWEAVE_TESTS_SUPPORT_TEXT_H_
