// Fixed, blank-filled fields of the record store: filled from test bytes,
// and compared as blank-filled.
#ifndef TALLYWEAVE_TESTS_SUPPORT_PADDED_H_
#define TALLYWEAVE_TESTS_SUPPORT_PADDED_H_

#include <algorithm>
#include <string_view>

namespace tw::testing {

// `bytes` blank-filled, or cut, to the field's width.
template <class Field>
Field Padded(std::string_view bytes) {
  Field field;
  field.fill(' ');
  std::copy_n(bytes.begin(), std::min(bytes.size(), field.size()), field.begin());
  return field;
}

// Equality with the shorter string taken as filled up with blanks.
constexpr bool BlankFilledEqual(std::string_view a, std::string_view b) {
  const std::string_view shorter = a.size() < b.size() ? a : b;
  const std::string_view longer = a.size() < b.size() ? b : a;
  if (longer.substr(0, shorter.size()) != shorter) return false;
  return longer.find_first_not_of(' ', shorter.size()) == std::string_view::npos;
}

}  // namespace tw::testing

#endif  // TALLYWEAVE_TESTS_SUPPORT_PADDED_H_
