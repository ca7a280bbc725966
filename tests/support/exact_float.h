// A float compared bit for bit in test expectations, so that -0.0 differs
// from 0.0 and a NaN equals itself; printed with its bits.
#ifndef TALLYWEAVE_TESTS_SUPPORT_EXACT_FLOAT_H_
#define TALLYWEAVE_TESTS_SUPPORT_EXACT_FLOAT_H_

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <vector>

namespace tw::testing {

struct ExactFloat {
  float value;
  bool operator==(const ExactFloat& other) const {
    return std::bit_cast<std::uint32_t>(value) == std::bit_cast<std::uint32_t>(other.value);
  }
};

inline void PrintTo(const ExactFloat& f, std::ostream* os) {
  *os << std::hexfloat << f.value << std::defaultfloat << " (" << f.value << ")";
}

inline std::vector<ExactFloat> Exact(std::initializer_list<float> values) {
  std::vector<ExactFloat> result;
  for (const float v : values) result.push_back({v});
  return result;
}

}  // namespace tw::testing

#endif  // TALLYWEAVE_TESTS_SUPPORT_EXACT_FLOAT_H_
