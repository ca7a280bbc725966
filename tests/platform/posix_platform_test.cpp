// The real platform against the real file system, in a directory of its own.
// Windows has a platform of its own, tested beside this one.
#ifndef _WIN32
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/person_console.h"
#include "platform/platform.h"
#include "support/scratch_directory.h"

namespace tw {
namespace {

class PosixPlatformTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return scratch_.PathOf(name); }
  void MakeFile(const std::string& name, const std::string& bytes) {
    scratch_.MakeFile(name, bytes);
  }
  std::string Contents(const std::string& name) const { return scratch_.Contents(name); }

  Platform& platform_ = SystemPlatform();
  const testing::ScratchDirectory scratch_{"tw-posix-"};
  const std::filesystem::path& dir_ = scratch_.path();
};

TEST_F(PosixPlatformTest, RefusalsComeWithTheirKind) {
  const OpenResult missing = platform_.OpenFile(PathOf("missing"), Access::kRead, false);
  EXPECT_EQ(missing.error.kind, ErrorKind::kNotFound);
  EXPECT_EQ(missing.handle, kNoFile);
  EXPECT_EQ(platform_.OpenFile("", Access::kRead, false).error.kind, ErrorKind::kNotFound);
  for (Access access : {Access::kReadWrite, Access::kRead}) {
    const OpenResult directory = platform_.OpenFile(dir_.string(), access, false);
    EXPECT_EQ(directory.error.kind, ErrorKind::kIsDirectory);
    EXPECT_EQ(directory.handle, kNoFile);
  }
  EXPECT_EQ(platform_.OpenFile(dir_.string(), Access::kReadWrite, true).error.kind,
            ErrorKind::kIsDirectory);
  EXPECT_EQ(platform_.ErrorText(missing.error), std::strerror(ENOENT));
}

TEST_F(PosixPlatformTest, PermissionRefused) {
  // CI runs as root, and runs this test again as another user
  // (.ci/unprivileged.sh).
  if (::geteuid() == 0) GTEST_SKIP() << "outside the project: root, whom nothing refuses, runs it";
  MakeFile("locked", "x");
  ::chmod(PathOf("locked").c_str(), 0);
  EXPECT_EQ(platform_.OpenFile(PathOf("locked"), Access::kRead, false).error.kind,
            ErrorKind::kPermission);
}

TEST_F(PosixPlatformTest, CreateWriteReadAndCut) {
  const OpenResult created = platform_.OpenFile(PathOf("new"), Access::kReadWrite, true);
  ASSERT_TRUE(created.error.ok());
  EXPECT_EQ(created.size, 0u);
  EXPECT_TRUE(platform_.WriteFile(created.handle, "hello, world\r\n").error.ok());
  EXPECT_TRUE(platform_.TruncateFile(created.handle, 5).ok());
  platform_.CloseFile(created.handle);
  EXPECT_EQ(Contents("new"), "hello");

  const OpenResult opened = platform_.OpenFile(PathOf("new"), Access::kReadWrite, true);
  ASSERT_TRUE(opened.error.ok());
  EXPECT_EQ(opened.size, 5u);  // an existing file opens unchanged
  std::array<char, 8> buffer{};
  const IoResult read = platform_.ReadFile(opened.handle, buffer);
  EXPECT_EQ(std::string(buffer.data(), read.bytes), "hello");
  EXPECT_EQ(platform_.ReadFile(opened.handle, buffer).bytes, 0u);
  platform_.CloseFile(opened.handle);
}

// A new file is made only where nothing has the name: no link is followed,
// so nothing is ever created or written elsewhere.
TEST_F(PosixPlatformTest, CreateNewFileTakesNoNameThatIsTaken) {
  MakeFile("plain", "old");
  ::mkdir(PathOf("folder").c_str(), 0777);
  ASSERT_EQ(::symlink("plain", PathOf("link").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere/target", PathOf("dangling").c_str()), 0);
  ASSERT_EQ(::mkdir(PathOf("nowhere").c_str(), 0777), 0);
  for (const char* taken : {"plain", "folder", "link", "dangling"}) {
    const OpenResult refused = platform_.CreateNewFile(PathOf(taken));
    EXPECT_EQ(refused.error.kind, ErrorKind::kExists) << taken;
    EXPECT_EQ(refused.handle, kNoFile) << taken;
  }
  EXPECT_EQ(Contents("plain"), "old");
  EXPECT_FALSE(std::filesystem::exists(PathOf("nowhere/target")));
  EXPECT_EQ(platform_.CreateNewFile(PathOf("missing/new")).error.kind, ErrorKind::kNotFound);
  EXPECT_EQ(platform_.CreateNewFile("").error.kind, ErrorKind::kNotFound);

  const OpenResult created = platform_.CreateNewFile(PathOf("new"));
  ASSERT_TRUE(created.error.ok());
  EXPECT_EQ(created.size, 0u);
  EXPECT_TRUE(platform_.WriteFile(created.handle, "x\r\n").error.ok());
  // Held for this process alone: another lock on it is refused.
  const int other = ::open(PathOf("new").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(errno, EWOULDBLOCK);
  EXPECT_TRUE(platform_.CloseFile(created.handle).ok());
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);
  struct stat info {};
  ASSERT_EQ(::lstat(PathOf("new").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(Contents("new"), "x\r\n");
}

// Another process holding a file by a record lock over all of it, taken
// by fcntl `command`, until this object goes.
class RecordLockOfAnotherProcess {
 public:
  RecordLockOfAnotherProcess(const std::string& path, int command) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(ready[0]);
      ::close(release_[1]);  // so that the parent's close ends the read below
      const int fd = ::open(path.c_str(), O_RDWR);
      struct flock whole {};
      whole.l_type = F_WRLCK;
      whole.l_whence = SEEK_SET;
      const char held = fd >= 0 && ::fcntl(fd, command, &whole) == 0 ? 'y' : 'n';
      (void)!::write(ready[1], &held, 1);
      char ignored;
      (void)!::read(release_[0], &ignored, 1);  // until the parent closes its end
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release_[0]);
    char held = 'n';
    held_ = child_ > 0 && ::read(ready[0], &held, 1) == 1 && held == 'y';
    ::close(ready[0]);
  }
  ~RecordLockOfAnotherProcess() {
    ::close(release_[1]);
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
  }
  bool held() const { return held_; }

 private:
  int release_[2] = {-1, -1};
  pid_t child_ = -1;
  bool held_ = false;
};

// A program that holds the file by a record lock (lockf and fcntl, or an
// open file description's lock) rather than flock has it in use: the file
// is refused, for reading and writing and for reading only, and nothing in
// it changes. Once the lock is gone the file opens.
TEST_F(PosixPlatformTest, RecordLocksOfOtherProgramsAreSeen) {
  struct Case {
    const char* label;
    int command;  // of fcntl
  };
  const Case cases[] = {{"lockf", F_SETLK}, {"open file description lock", F_OFD_SETLK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MakeFile("held", "old");
    {
      const RecordLockOfAnotherProcess other(PathOf("held"), c.command);
      ASSERT_TRUE(other.held());
      for (const Access access : {Access::kReadWrite, Access::kRead}) {
        const OpenResult refused = platform_.OpenFileExclusively(PathOf("held"), access);
        EXPECT_EQ(refused.error.kind, ErrorKind::kInUse);
        EXPECT_EQ(refused.handle, kNoFile);
      }
      EXPECT_EQ(Contents("held"), "old");
    }
    const OpenResult opened = platform_.OpenFileExclusively(PathOf("held"), Access::kReadWrite);
    ASSERT_TRUE(opened.error.ok());
    platform_.CloseFile(opened.handle);
  }
}

TEST_F(PosixPlatformTest, HardLinkIsTheSameFile) {
  MakeFile("a", "1");
  MakeFile("b", "1");
  ASSERT_EQ(::link(PathOf("a").c_str(), PathOf("alias").c_str()), 0);
  const OpenResult a = platform_.OpenFile(PathOf("a"), Access::kRead, false);
  ASSERT_TRUE(a.error.ok());
  const IdentifyResult open = platform_.IdentifyFile(a.handle);
  ASSERT_TRUE(open.error.ok());
  const IdentifyResult alias = platform_.IdentifyPath(PathOf("alias"));
  ASSERT_TRUE(alias.error.ok());
  EXPECT_EQ(alias.id, open.id);
  EXPECT_EQ(platform_.IdentifyPath(PathOf("a")).id, open.id);
  EXPECT_NE(platform_.IdentifyPath(PathOf("b")).id, open.id);
  EXPECT_TRUE(platform_.CloseFile(a.handle).ok());
}

// Only a name that leads to no file is "no file"; anything else that keeps
// the identity from being had is an error of its own.
TEST_F(PosixPlatformTest, IdentityOfAMissingFileIsNotFound) {
  MakeFile("plain", "1");
  EXPECT_EQ(platform_.IdentifyPath(PathOf("missing")).error.kind, ErrorKind::kNotFound);
  EXPECT_EQ(platform_.IdentifyPath(PathOf("plain") + "/below").error.kind, ErrorKind::kNotFound);
  EXPECT_EQ(platform_.IdentifyPath(std::string("a\0b", 3)).error.kind, ErrorKind::kNotFound);
  const IdentifyResult too_long = platform_.IdentifyPath(std::string(PATH_MAX + 10, 'x'));
  EXPECT_EQ(too_long.error.code, ENAMETOOLONG);
}

TEST_F(PosixPlatformTest, ACloseOfAFileThatIsNotOpenIsReported) {
  EXPECT_EQ(platform_.CloseFile(1000).code, EBADF);
}

TEST_F(PosixPlatformTest, ReadErrorIsReported) {
  // Whether the machine has the file is asked of the machine, not of the
  // code under test.
  if (::access("/proc/self/mem", R_OK) != 0) {
    GTEST_SKIP() << "outside the project: this system has no /proc/self/mem";
  }
  const OpenResult memory = platform_.OpenFile("/proc/self/mem", Access::kRead, false);
  ASSERT_TRUE(memory.error.ok());
  std::array<char, 64> buffer{};
  const IoResult read = platform_.ReadFile(memory.handle, buffer);
  EXPECT_FALSE(read.error.ok());
  EXPECT_EQ(read.error.code, EIO);
  platform_.CloseFile(memory.handle);
}

TEST_F(PosixPlatformTest, WriteToAFullDeviceIsReported) {
  if (::access("/dev/full", W_OK) != 0) {
    GTEST_SKIP() << "outside the project: this system has no /dev/full";
  }
  const OpenResult full = platform_.OpenFile("/dev/full", Access::kWrite, false);
  ASSERT_TRUE(full.error.ok());
  const IoResult written = platform_.WriteFile(full.handle, "x");
  EXPECT_EQ(written.error.code, ENOSPC);
  platform_.CloseFile(full.handle);
}

TEST_F(PosixPlatformTest, DateTextFitsTheDateBuffer) {
  const std::string_view date = platform_.LocalDateText();
  EXPECT_FALSE(date.empty());
  EXPECT_LE(date.size(), 80u);
}

// The encoding of text for the user follows the locale the environment
// names: its codeset where the locale is installed, the name's codeset part
// where it is not.
TEST(PosixPlatformTextTest, UserTextEncodingFollowsTheLocale) {
  struct Case {
    const char* locale;
    TextEncoding expected;
  };
  const Case cases[] = {
      {"C.UTF-8", TextEncoding::kUtf8},      // installed
      {"C", TextEncoding::kCp932},           // ASCII: taken for Shift_JIS
      {"xx_YY.utf8", TextEncoding::kUtf8},   // not installed, named UTF-8
      {"xx_YY.SJIS", TextEncoding::kCp932},  // not installed, another codeset
      {"xx_YY", TextEncoding::kCp932},       // not installed, no codeset
  };
  const char* saved = std::getenv("LC_ALL");
  const std::string saved_value = saved != nullptr ? saved : "";
  for (const Case& c : cases) {
    ::setenv("LC_ALL", c.locale, 1);
    EXPECT_EQ(SystemPersonConsole().UserTextEncoding(), c.expected) << c.locale;
    EXPECT_EQ(SystemPersonConsole().FileNameEncoding(), c.expected) << c.locale;
  }
  if (saved != nullptr) {
    ::setenv("LC_ALL", saved_value.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
}

}  // namespace
}  // namespace tw

#endif  // _WIN32
