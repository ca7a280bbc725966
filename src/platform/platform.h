// The one seam between the program and the machine it runs on.
//
// Everything the program needs from the operating system goes through a
// Platform: the three console streams, the handful of file operations the
// text I/O layer performs (open, read, write, cut, identity, close), the
// texts of the system's error codes and the local date-and-time text. The
// real implementation lives in one file per operating system; tests use an
// in-memory fake that can refuse operations and fix the clock.
//
// Contract: no method throws and none allocates memory, so a run that has
// started cannot fail for want of it. Failures come back as a SysError;
// methods that write to the console report nothing, because console write
// failures are never the program's concern.
#ifndef TALLYWEAVE_PLATFORM_PLATFORM_H_
#define TALLYWEAVE_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tw {

// What kind of refusal an error code stands for. The text I/O layer chooses
// its fallbacks and messages by kind; `code` keeps the platform's own number
// so that ErrorText() can give the platform's own wording.
enum class ErrorKind {
  kNone,
  kNotFound,        // no such file (also the empty name)
  kPermission,      // access refused
  kReadOnlyMedium,  // the medium cannot be written
  kIsDirectory,     // the name is a directory
  kExists,          // something has the name already (a file, a folder, a link)
  kInUse,           // another program holds the file for itself
  kNotRegular,      // a FIFO, socket or device where a file must be
  kOther,
};

struct SysError {
  ErrorKind kind = ErrorKind::kNone;
  int code = 0;

  constexpr bool ok() const { return kind == ErrorKind::kNone; }
};

enum class Access { kReadWrite, kRead, kWrite };

using FileHandle = int;
inline constexpr FileHandle kNoFile = -1;

// Identity of a file in the file system, independent of how it was named.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t node = 0;

  friend constexpr bool operator==(const FileId&, const FileId&) = default;
};

// The identity of a file, or why it could not be had. kNotFound means that
// no file of that name exists; any other error means that the file system
// could not tell, which is never the same as "a different file".
struct IdentifyResult {
  FileId id;
  SysError error;
};

struct OpenResult {
  FileHandle handle = kNoFile;
  SysError error;
  std::uint64_t size = 0;  // the file's size when it was opened
};

struct IoResult {
  std::size_t bytes = 0;  // bytes transferred; 0 from a read means the end
  SysError error;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Console. Reads return what is available, at most buffer.size() bytes.
  virtual IoResult ReadStandardInput(std::span<char> buffer) = 0;
  virtual void WriteStandardOutput(std::string_view bytes) = 0;
  virtual void WriteStandardError(std::string_view bytes) = 0;
  // The first error a write to standard output met since the program
  // started (text for a person included); none while every byte went out.
  // The run never asks: a console it cannot write to is not its concern. A
  // program whose output is its product (the table check) does.
  virtual SysError StandardOutputError() = 0;

  // Files, named by raw bytes relative to the current directory. With
  // `create`, a missing file is created empty; an existing one is opened
  // unchanged at its start. Files are always untranslated bytes.
  virtual OpenResult OpenFile(std::string_view name, Access access, bool create) = 0;
  // Opens the existing regular file `name` (a symbolic link to one is
  // followed) and holds it for this process alone until it is closed:
  // another process that asks for it so, or creates it with
  // CreateNewFile(), is refused with kInUse, and so is this one where
  // another program holds the file (POSIX: advisory locks of both kinds,
  // flock and a record lock over the whole file, taken without waiting, so
  // that a program holding either kind is seen; Windows: others may read
  // the file, not write it, and a byte-range lock of another program is
  // seen). A FIFO, socket or device gives kNotRegular without being waited
  // on, read or written.
  virtual OpenResult OpenFileExclusively(std::string_view name, Access access) = 0;
  // Creates `name` as a new, empty regular file, open for writing. Nothing
  // that has the name already is followed or replaced: a file, a folder or
  // a symbolic link, also one that leads nowhere, gives kExists. The file is
  // held as OpenFileExclusively() holds it; on POSIX the lock is taken right
  // after the creation, so another run may have opened the empty file in
  // between (and is then refused, or has written it whole already).
  virtual OpenResult CreateNewFile(std::string_view name) = 0;
  // Opens the existing regular file `name` (a symbolic link to one is
  // followed) for reading, as OpenFile() does, but neither waits on nor
  // reads anything else: a FIFO, socket or device gives kNotRegular, a
  // folder kIsDirectory.
  virtual OpenResult OpenRegularFile(std::string_view name) = 0;
  // A file written whole or not at all: CreatePartialFile() creates `name`
  // as CreateNewFile() does, and until PublishFile() or RemoveFile() a
  // signal that ends the program removes it. PublishFile() gives the closed
  // file `partial` the name `name`, never replacing what has that name
  // (kExists), and leaves it be. RemoveFile() removes `name`. One partial
  // file at a time.
  virtual OpenResult CreatePartialFile(std::string_view name) = 0;
  virtual SysError PublishFile(std::string_view partial, std::string_view name) = 0;
  virtual SysError RemoveFile(std::string_view name) = 0;
  virtual IdentifyResult IdentifyPath(std::string_view name) = 0;
  virtual IdentifyResult IdentifyFile(FileHandle file) = 0;
  virtual IoResult ReadFile(FileHandle file, std::span<char> buffer) = 0;
  // Writes all the bytes or reports why not.
  virtual IoResult WriteFile(FileHandle file, std::string_view bytes) = 0;
  // Cuts the file to `size` bytes.
  virtual SysError TruncateFile(FileHandle file, std::uint64_t size) = 0;
  // Releases the file. For a file that was written, an error here can mean
  // that bytes already handed over never reached it.
  virtual SysError CloseFile(FileHandle file) = 0;

  // The platform's own text for an error code. The text stays valid until
  // the next call of ErrorText.
  virtual std::string_view ErrorText(SysError error) = 0;

  // Reads what LocalDateText() needs to tell local time (the time zone), so
  // that dates need nothing more once the run has started. An error when
  // it could not be read for want of memory: dates would then show another
  // zone's time without a word.
  virtual SysError PrepareLocalTime() = 0;

  // The current local date and time in the platform's standard
  // representation for its default locale ("%c"). The text stays valid
  // until the next call of LocalDateText.
  virtual std::string_view LocalDateText() = 0;
};

// The machine the program runs on; lives for the whole run.
Platform& SystemPlatform();

}  // namespace tw

#endif  // TALLYWEAVE_PLATFORM_PLATFORM_H_
