// A directory of its own for a test that works on the real file system
// (POSIX): made empty under the system's temporary directory, removed with
// everything in it when the test ends.
#ifndef TALLYWEAVE_TESTS_SUPPORT_SCRATCH_DIRECTORY_H_
#define TALLYWEAVE_TESTS_SUPPORT_SCRATCH_DIRECTORY_H_

#include <filesystem>
#include <string>

namespace tw::testing {

class ScratchDirectory {
 public:
  // Named `prefix` and six random characters; throws when it cannot be made.
  explicit ScratchDirectory(const std::string& prefix);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // `name` is relative to the directory.
  std::string PathOf(const std::string& name) const;
  void MakeFile(const std::string& name, const std::string& bytes) const;
  // The file's bytes; empty when it cannot be read.
  std::string Contents(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace tw::testing

#endif  // TALLYWEAVE_TESTS_SUPPORT_SCRATCH_DIRECTORY_H_
