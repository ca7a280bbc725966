// Preloaded into the program by the fault matrix (LD_PRELOAD): from the
// first read of standard input on, every allocation fails, as when memory
// runs out once the program has started; with TW_FAILING_FROM_TZSET in the
// environment, from the time zone's setting up on, as when it runs out
// before the run starts. For the GNU C library, whose own allocator stays
// reachable under its __libc_ names.
#include <dlfcn.h>
#include <errno.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* block, std::size_t size) noexcept;
}

namespace {

bool failing = false;

void* Refused() {
  errno = ENOMEM;
  return nullptr;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept { return failing ? Refused() : __libc_malloc(size); }

void* calloc(std::size_t count, std::size_t size) noexcept {
  return failing ? Refused() : __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept {
  return failing ? Refused() : __libc_realloc(block, size);
}

void tzset() {
  using TzSet = void (*)();
  static const TzSet real = reinterpret_cast<TzSet>(::dlsym(RTLD_NEXT, "tzset"));
  if (std::getenv("TW_FAILING_FROM_TZSET") != nullptr) failing = true;
  real();
}

ssize_t read(int fd, void* buffer, std::size_t size) {
  using Read = ssize_t (*)(int, void*, std::size_t);
  static const Read real = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
  if (fd == 0) failing = true;
  return real(fd, buffer, size);
}

}  // extern "C"
