#include "support/allocation_count.h"

#include <cstdlib>
#include <new>

namespace tw::testing {
namespace {

bool watching = false;
int platform_depth = 0;
std::size_t counted = 0;

void* Allocate(std::size_t size) {
  if (watching && platform_depth == 0) ++counted;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

AllocationCount::AllocationCount() {
  counted = 0;
  watching = true;
}
AllocationCount::~AllocationCount() { watching = false; }
std::size_t AllocationCount::requests() const { return counted; }

InsidePlatform::InsidePlatform() { ++platform_depth; }
InsidePlatform::~InsidePlatform() { --platform_depth; }

}  // namespace tw::testing

// The replacements the whole test program uses. The aligned and nothrow
// forms fall back to these or are not used by the code under test.
void* operator new(std::size_t size) { return tw::testing::Allocate(size); }
void* operator new[](std::size_t size) { return tw::testing::Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
