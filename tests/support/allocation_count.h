// Counts the memory the code under test asks for. The test program's
// operator new is replaced once (allocation_count.cpp); it counts only
// while an AllocationCount is watching, and only requests made outside a
// platform call, since the in-memory test platform keeps its files and
// console in growing strings while the real ones do not.
#ifndef TALLYWEAVE_TESTS_SUPPORT_ALLOCATION_COUNT_H_
#define TALLYWEAVE_TESTS_SUPPORT_ALLOCATION_COUNT_H_

#include <cstddef>

namespace tw::testing {

class AllocationCount {
 public:
  AllocationCount();
  ~AllocationCount();
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;

  std::size_t requests() const;
};

// Marks a platform call: requests made while one is alive are not counted.
class InsidePlatform {
 public:
  InsidePlatform();
  ~InsidePlatform();
  InsidePlatform(const InsidePlatform&) = delete;
  InsidePlatform& operator=(const InsidePlatform&) = delete;
};

}  // namespace tw::testing

#endif  // TALLYWEAVE_TESTS_SUPPORT_ALLOCATION_COUNT_H_
