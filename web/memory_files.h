// The page's file system: files held in memory, named by raw bytes.
//
// The page puts the tables the user adds here (their names already turned
// into CP932 bytes, as a Japanese Windows console would pass them) and takes
// the reports back out. A table may also stay outside, in the browser: an
// outside file holds only its size and a key, and its bytes are read on
// demand through an OutsideReader, so that the table check can read a table
// without a second copy of it in memory. Outside files are read-only. A file replaced or removed
// while the program still has it open stays readable through that handle, as on POSIX systems, so
// that adding or removing files during a run never disturbs the run.
//
// Contract: no method throws; refusals come back as POSIX error numbers in a
// SysError, and ErrorText() words them as the GNU C library does, so a
// failure report in the page reads as on the Linux console.
#ifndef TALLYWEAVE_WEB_MEMORY_FILES_H_
#define TALLYWEAVE_WEB_MEMORY_FILES_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace tw::web {

// Reads the bytes of outside files.
class OutsideReader {
 public:
  virtual ~OutsideReader() = default;
  // Up to `buffer.size()` bytes of the file `key` from `position` on; 0
  // bytes at its end.
  virtual IoResult Read(std::uint64_t key, std::uint64_t position, std::span<char> buffer) = 0;
};

class MemoryFiles {
 public:
  MemoryFiles() = default;
  explicit MemoryFiles(OutsideReader& outside) : outside_(&outside) {}

  // The page's side. Put() replaces a file of that name with `bytes`, which
  // it takes over (a large table is never copied); false when there is no
  // memory for it.
  bool Put(std::string_view name, std::string bytes);
  // Names an outside file of `size` bytes, replacing a file of that name;
  // false when there is no memory for the name.
  bool PutOutside(std::string_view name, std::uint64_t key, std::uint64_t size);
  void Remove(std::string_view name);
  // Gives the file `from` the name `to`, which nothing may have (EEXIST).
  SysError Rename(std::string_view from, std::string_view to);
  // The named file's bytes; nullptr when there is none, or when its bytes
  // are outside.
  const std::string* Find(std::string_view name) const;

  // The program's side, as the platform seam asks for it.
  OpenResult Open(std::string_view name, Access access, bool create);
  // An existing file held for this run alone: refused (kInUse) while
  // another handle holds it so.
  OpenResult OpenAlone(std::string_view name, Access access);
  // A new empty file for writing, held alone; EEXIST when the name is taken.
  OpenResult CreateNew(std::string_view name);
  IdentifyResult IdentifyPath(std::string_view name) const;
  IdentifyResult IdentifyFile(FileHandle file) const;
  IoResult Read(FileHandle file, std::span<char> buffer);
  IoResult Write(FileHandle file, std::string_view bytes);
  SysError Truncate(FileHandle file, std::uint64_t size);
  // The name the file was opened under, and whether it was written to
  // through this handle.
  struct Closed {
    std::string name;
    bool written = false;
  };
  Closed Close(FileHandle file);  // an unknown handle gives an empty name

  static std::string_view ErrorText(SysError error);

 private:
  struct Outside {
    std::uint64_t key = 0;
    std::uint64_t size = 0;
  };
  struct Node {
    std::string bytes;
    std::optional<Outside> outside;  // then `bytes` is empty and unused
    int open_count = 0;
    bool named = true;  // false once replaced or removed: dies on its last close
  };
  struct Handle {
    std::uint64_t node = 0;
    std::size_t position = 0;
    Access access = Access::kRead;
    std::string name;
    bool written = false;
    bool alone = false;  // held for this run alone
  };

  bool Name(std::string_view name, Node node);
  void Unname(std::uint64_t node);
  Handle* FindHandle(FileHandle file);

  OutsideReader* outside_ = nullptr;
  std::map<std::string, std::uint64_t, std::less<>> names_;
  std::map<std::uint64_t, Node> nodes_;
  std::map<FileHandle, Handle> handles_;
  std::uint64_t next_node_ = 1;
  FileHandle next_handle_ = 3;  // 0 to 2 are the console streams elsewhere
};

}  // namespace tw::web

#endif  // TALLYWEAVE_WEB_MEMORY_FILES_H_
