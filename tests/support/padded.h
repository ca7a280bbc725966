// A fixed, blank-padded field of the record store filled from test bytes.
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

}  // namespace tw::testing

#endif  // TALLYWEAVE_TESTS_SUPPORT_PADDED_H_
