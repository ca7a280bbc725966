// The object representation of one value read as another type, as
// std::bit_cast does: the fields read a float's bits to render it exactly,
// and the table reader builds a float from its bits. Written out because
// the standard library of the WebAssembly build has no std::bit_cast yet.
#ifndef TALLYWEAVE_LAYOUT_BIT_CAST_H_
#define TALLYWEAVE_LAYOUT_BIT_CAST_H_

#include <cstring>
#include <type_traits>

namespace tw {

template <class To, class From>
To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From), "BitCast needs types of one size");
  static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

}  // namespace tw

#endif  // TALLYWEAVE_LAYOUT_BIT_CAST_H_
