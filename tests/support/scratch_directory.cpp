/*
 * Makes a uniquely named temporary directory on construction and deletes its whole tree on
 * destruction; the file helpers resolve names through PathOf.
 */
#include "support/scratch_directory.h"

#include <stdlib.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tw::testing {

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory(const std::string& prefix) {
  // mkdtemp overwrites the six X's in place, so the pattern must be a writable string, and
  // afterwards it holds the real name.
  std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  }
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  // A test may have taken permissions away; nothing here may throw.
  std::error_code ignored;
  // Without the owner's rights on the directory, remove_all could not list or unlink its entries.
  fs::permissions(path_, fs::perms::owner_all, ignored);
  fs::remove_all(path_, ignored);
}

std::string ScratchDirectory::PathOf(const std::string& name) const {
  return (path_ / name).string();
}

void ScratchDirectory::MakeFile(const std::string& name, const std::string& bytes) const {
  std::ofstream(PathOf(name), std::ios::binary) << bytes;
}

std::string ScratchDirectory::Contents(const std::string& name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tw::testing
