// The platform seam on POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/errno_kinds.h"
#include "platform/person_console.h"
#include "platform/platform.h"

namespace tw {
namespace {

SysError LastError() { return SysErrorFromErrno(errno); }

FileId IdFromStat(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// Writes every byte, going on after partial writes and interruptions.
SysError WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// A file name as the system takes it: the bytes with a zero byte after
// them, in storage of a fixed size. A name holding a zero byte names no
// file (the system would see only the bytes before it, which name another
// one); a name too long for any path names none either.
class PathName {
 public:
  explicit PathName(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) {
      error_ = SysErrorFromErrno(ENOENT);
    } else if (name.size() >= sizeof text_) {
      error_ = SysErrorFromErrno(ENAMETOOLONG);
    } else {
      name.copy(text_, name.size());
      text_[name.size()] = '\0';
    }
  }
  const char* c_str() const { return text_; }
  SysError error() const { return error_; }

 private:
  char text_[PATH_MAX] = {};
  SysError error_;
};

// open() hands out the lowest free descriptor. When a standard stream was
// closed before the program started, a file would take its number and
// receive whatever the program writes to that stream (the console dialogue
// written into an input table), so files keep clear of 0, 1 and 2.
int AboveStandardStreams(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return moved;
}

int AccessFlags(Access access) {
  return access == Access::kReadWrite ? O_RDWR : access == Access::kRead ? O_RDONLY : O_WRONLY;
}

// A directory keeps its own reason; anything else that is no regular file
// (a FIFO, a socket, a device) is refused as such.
SysError RegularFileOnly(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return SysErrorFromErrno(EISDIR);
  if (!S_ISREG(info.st_mode)) return {ErrorKind::kNotRegular, EINVAL};
  return {};
}

// Lock errors of a file system that keeps no locks of that kind (a network
// share without a lock service, some FUSE mounts): the file is left unheld
// rather than unwritable, since the lock guards against a second run, and a
// report that can never be written would help nobody.
bool KeepsNoLocks(int code) {
  return code == ENOLCK || code == EOPNOTSUPP || code == ENOSYS || code == EINVAL;
}

// A record lock over the whole file: an open file description lock where
// the kernel has them, else a process's lock (this process holds the file
// by one descriptor only). Either conflicts with the record locks of other
// programs (lockf, fcntl), which flock() does not see. A write lock needs a
// file open for writing; a file open for reading only takes a read lock,
// which still meets another's write lock.
int LockRecords(int fd, Access access) {
  struct flock whole {};
  whole.l_type = access == Access::kRead ? F_RDLCK : F_WRLCK;
  whole.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
  if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) return 0;
  if (errno != EINVAL) return errno;
#endif
  return ::fcntl(fd, F_SETLK, &whole) == 0 ? 0 : errno;
}

// Holds the open file for this process alone, without waiting: the file is
// closed when another holds it. Every run takes both kinds of lock, so that
// two runs never write one file and a program that holds the file by
// either kind is seen.
SysError HoldAlone(int fd, Access access) {
  int code = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
  if (code == 0 || KeepsNoLocks(code)) code = LockRecords(fd, access);
  if (code == 0 || KeepsNoLocks(code)) return {};
  ::close(fd);
  if (code == EWOULDBLOCK || code == EAGAIN || code == EACCES) return {ErrorKind::kInUse, code};
  return SysErrorFromErrno(code);
}

// The partial file, removed when a signal ends the program before it is
// published: its path, kept where the handler may read it at any moment.
char g_partial_path[PATH_MAX];
volatile sig_atomic_t g_partial_set = 0;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction g_previous_actions[std::size(kEndingSignals)];

extern "C" void RemovePartialAndEnd(int signal_number) {
  // Only async-signal-safe calls: unlink, sigaction, raise.
  if (g_partial_set != 0) ::unlink(g_partial_path);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigaction(signal_number, &default_action, nullptr);
  ::raise(signal_number);
}

void WatchPartial(const char* path) {
  const std::size_t length = std::strlen(path);
  if (length >= sizeof g_partial_path) return;  // PathName refuses longer ones
  std::memcpy(g_partial_path, path, length + 1);
  g_partial_set = 1;
  struct sigaction action {};
  action.sa_handler = RemovePartialAndEnd;
  ::sigemptyset(&action.sa_mask);
  for (std::size_t s = 0; s < std::size(kEndingSignals); ++s) {
    ::sigaction(kEndingSignals[s], &action, &g_previous_actions[s]);
  }
}

void ForgetPartial() {
  if (g_partial_set == 0) return;
  for (std::size_t s = 0; s < std::size(kEndingSignals); ++s) {
    ::sigaction(kEndingSignals[s], &g_previous_actions[s], nullptr);
  }
  g_partial_set = 0;
}

IoResult ReadSome(int fd, std::span<char> buffer) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got >= 0) return {static_cast<std::size_t>(got), {}};
    if (errno != EINTR) return {0, LastError()};
  }
}

// "UTF-8", "utf8", "UTF8" and the like name UTF-8.
bool NamesUtf8(std::string_view codeset) {
  constexpr std::string_view kWanted = "utf8";
  std::size_t matched = 0;
  for (const char c : codeset) {
    if (c == '-' || c == '_') continue;
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (matched == kWanted.size() || lower != kWanted[matched]) return false;
    ++matched;
  }
  return matched == kWanted.size();
}

// The codeset part of a locale name such as ja_JP.UTF-8@euro.
std::string_view CodesetOfLocaleName(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  name.remove_prefix(dot + 1);
  return name.substr(0, name.find('@'));
}

// Whether the locale that the environment chooses for characters uses
// UTF-8. The C library is asked for the locale's codeset, and the program
// goes back to the "C" locale right after, so nothing else it does depends
// on the locale. A locale that is not installed cannot be asked; its name
// still tells how the user's terminal encodes text.
bool EnvironmentLocaleIsUtf8() {
  if (::setlocale(LC_CTYPE, "") != nullptr) {
    const bool utf8 = NamesUtf8(::nl_langinfo(CODESET));
    ::setlocale(LC_CTYPE, "C");
    return utf8;
  }
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return NamesUtf8(CodesetOfLocaleName(value));
  }
  return false;
}

class PosixPlatform final : public Platform, public PersonConsole {
 public:
  PosixPlatform() {
    // A console reader that goes away must not kill the run before the
    // report is complete: writes to a closed pipe simply fail.
    ::signal(SIGPIPE, SIG_IGN);
    // Nor must a limit on the size of files: a write past it fails (EFBIG)
    // and is reported like any other failed write.
    ::signal(SIGXFSZ, SIG_IGN);
  }

  IoResult ReadStandardInput(std::span<char> buffer) override {
    return ReadSome(STDIN_FILENO, buffer);
  }
  void WriteStandardOutput(std::string_view bytes) override {
    const SysError error = WriteAll(STDOUT_FILENO, bytes);
    if (output_error_.ok()) output_error_ = error;
  }
  void WriteStandardError(std::string_view bytes) override { WriteAll(STDERR_FILENO, bytes); }
  SysError StandardOutputError() override { return output_error_; }

  OpenResult OpenFile(std::string_view name, Access access, bool create) override {
    const PathName path(name);
    if (!path.error().ok()) return {kNoFile, path.error(), 0};
    const int flags = O_CLOEXEC | (create ? O_CREAT : 0) | AccessFlags(access);
    const int fd = AboveStandardStreams(::open(path.c_str(), flags, 0666));
    if (fd < 0) return {kNoFile, LastError(), 0};
    struct stat info;
    if (::fstat(fd, &info) != 0) {
      const SysError error = LastError();
      ::close(fd);
      return {kNoFile, error, 0};
    }
    if (S_ISDIR(info.st_mode)) {  // a directory opens read-only here, but is no table
      ::close(fd);
      return {kNoFile, SysErrorFromErrno(EISDIR), 0};
    }
    return {fd, {}, static_cast<std::uint64_t>(info.st_size)};
  }

  OpenResult OpenFileExclusively(std::string_view name, Access access) override {
    const PathName path(name);
    if (!path.error().ok()) return {kNoFile, path.error(), 0};
    // Looked at before it is opened, as opening a device can act on it.
    // What the name leads to may change before the open, so the open does
    // not wait (a FIFO would wait for its other end) and the open file is
    // looked at again.
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) {
      if (const SysError kind = RegularFileOnly(info); !kind.ok()) return {kNoFile, kind, 0};
    }
    const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | AccessFlags(access);
    const int fd = AboveStandardStreams(::open(path.c_str(), flags));
    if (fd < 0) return {kNoFile, LastError(), 0};
    SysError error;
    if (::fstat(fd, &info) != 0) {
      error = LastError();
    } else {
      error = RegularFileOnly(info);
    }
    if (error.ok() && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = LastError();
    if (!error.ok()) {
      ::close(fd);
      return {kNoFile, error, 0};
    }
    if (const SysError held = HoldAlone(fd, access); !held.ok()) return {kNoFile, held, 0};
    return {fd, {}, static_cast<std::uint64_t>(info.st_size)};
  }

  OpenResult CreateNewFile(std::string_view name) override {
    const PathName path(name);
    if (!path.error().ok()) return {kNoFile, path.error(), 0};
    // With O_EXCL nothing at the name is followed, a symbolic link included.
    const int fd = AboveStandardStreams(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666));
    if (fd < 0) return {kNoFile, LastError(), 0};
    if (const SysError held = HoldAlone(fd, Access::kWrite); !held.ok()) return {kNoFile, held, 0};
    return {fd, {}, 0};
  }

  OpenResult OpenRegularFile(std::string_view name) override {
    const PathName path(name);
    if (!path.error().ok()) return {kNoFile, path.error(), 0};
    // As OpenFileExclusively() looks, without holding the file.
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) {
      if (const SysError kind = RegularFileOnly(info); !kind.ok()) return {kNoFile, kind, 0};
    }
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const int fd = AboveStandardStreams(::open(path.c_str(), flags));
    if (fd < 0) return {kNoFile, LastError(), 0};
    SysError error = ::fstat(fd, &info) != 0 ? LastError() : RegularFileOnly(info);
    if (error.ok() && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = LastError();
    if (!error.ok()) {
      ::close(fd);
      return {kNoFile, error, 0};
    }
    return {fd, {}, static_cast<std::uint64_t>(info.st_size)};
  }

  OpenResult CreatePartialFile(std::string_view name) override {
    // The ending signals wait until the handler knows the file: one that
    // came between its creation and the handler would leave it behind.
    sigset_t ending;
    sigset_t previous;
    ::sigemptyset(&ending);
    for (const int signal_number : kEndingSignals) ::sigaddset(&ending, signal_number);
    ::sigprocmask(SIG_BLOCK, &ending, &previous);
    const OpenResult created = CreateNewFile(name);
    if (created.error.ok()) WatchPartial(PathName(name).c_str());
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    return created;
  }

  SysError PublishFile(std::string_view partial, std::string_view name) override {
    const PathName from(partial);
    const PathName to(name);
    if (!from.error().ok()) return from.error();
    if (!to.error().ok()) return to.error();
    // A second name for the file, which link() never gives over something
    // that has it; then the partial name goes. A file system without hard
    // links renames instead, once nothing has the name.
    SysError error;
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
    } else if (errno == EPERM || errno == EOPNOTSUPP || errno == EXDEV || errno == EMLINK) {
      struct stat info;
      if (::lstat(to.c_str(), &info) == 0) {
        error = SysErrorFromErrno(EEXIST);
      } else if (std::rename(from.c_str(), to.c_str()) != 0) {
        error = LastError();
      }
    } else {
      error = LastError();
    }
    if (error.ok()) ForgetPartial();
    return error;
  }

  SysError RemoveFile(std::string_view name) override {
    const PathName path(name);
    if (!path.error().ok()) return path.error();
    const SysError error = ::unlink(path.c_str()) == 0 ? SysError{} : LastError();
    ForgetPartial();
    return error;
  }

  IdentifyResult IdentifyPath(std::string_view name) override {
    const PathName path(name);
    if (!path.error().ok()) return {{}, path.error()};
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
      // A path through something that is no directory names no file,
      // just as a missing one does.
      if (errno == ENOTDIR) return {{}, {ErrorKind::kNotFound, ENOTDIR}};
      return {{}, LastError()};
    }
    return {IdFromStat(info), {}};
  }

  IdentifyResult IdentifyFile(FileHandle file) override {
    struct stat info;
    if (::fstat(file, &info) != 0) return {{}, LastError()};
    return {IdFromStat(info), {}};
  }

  IoResult ReadFile(FileHandle file, std::span<char> buffer) override {
    return ReadSome(file, buffer);
  }

  IoResult WriteFile(FileHandle file, std::string_view bytes) override {
    const SysError error = WriteAll(file, bytes);
    return {error.ok() ? bytes.size() : 0, error};
  }

  SysError TruncateFile(FileHandle file, std::uint64_t size) override {
    if (::ftruncate(file, static_cast<off_t>(size)) != 0) return LastError();
    return {};
  }

  SysError CloseFile(FileHandle file) override {
    // The descriptor is gone even when close() reports an error, so it is
    // never closed a second time. An interruption loses nothing.
    if (::close(file) != 0 && errno != EINTR) return LastError();
    return {};
  }

  std::string_view ErrorText(SysError error) override { return std::strerror(error.code); }

  SysError PrepareLocalTime() override {
    // The C library reads the zone at the first local time and, when it
    // cannot allocate memory for it, silently takes UTC. Read here, that is
    // seen: memory ran out, and the zone was left without a name.
    errno = 0;
    ::tzset();
    if (errno == ENOMEM && ::tzname[0][0] == '\0') return SysErrorFromErrno(ENOMEM);
    return {};
  }

  std::string_view LocalDateText() override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    const std::size_t length = std::strftime(date_, sizeof date_, "%c", &local);
    return std::string_view(date_, length);
  }

  // The terminal shows text in the locale's codeset; anything but UTF-8 is
  // taken for a Japanese terminal's Shift_JIS. File names are bytes, in the
  // same encoding as everything else the user types.
  TextEncoding UserTextEncoding() override {
    return EnvironmentLocaleIsUtf8() ? TextEncoding::kUtf8 : TextEncoding::kCp932;
  }
  TextEncoding FileNameEncoding() override { return UserTextEncoding(); }
  void WriteUserText(std::string_view text) override { WriteStandardOutput(text); }
  // A terminal program never owns its window.
  bool OwnsConsoleWindow() override { return false; }

 private:
  char date_[128] = {};
  SysError output_error_;
};

PosixPlatform& ThePlatform() {
  static PosixPlatform platform;
  return platform;
}

}  // namespace

Platform& SystemPlatform() { return ThePlatform(); }

PersonConsole& SystemPersonConsole() { return ThePlatform(); }

}  // namespace tw
