// Whether `long double` is the x87 extended type, running at full precision:
// the oracle that the software extended arithmetic is checked against.
#ifndef TALLYWEAVE_TESTS_SUPPORT_LONG_DOUBLE_H_
#define TALLYWEAVE_TESTS_SUPPORT_LONG_DOUBLE_H_

#include <cfloat>
#include <cmath>

namespace tw::testing {

inline bool LongDoubleIsExtended() {
  if constexpr (LDBL_MANT_DIG != 64) return false;
  // The hardware could still run at reduced precision; make sure it doesn't.
  volatile long double tiny = std::ldexp(1.0L, -63);
  return 1.0L + tiny != 1.0L;
}

}  // namespace tw::testing

#endif  // TALLYWEAVE_TESTS_SUPPORT_LONG_DOUBLE_H_
