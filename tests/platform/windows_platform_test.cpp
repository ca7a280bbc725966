// The Windows platform seam against the real file system (under wine on
// Linux). Every test works in a fresh directory of its own, since file names
// are relative to the current directory.
#ifdef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>

#include <array>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>

#include "platform/person_console.h"
#include "platform/platform.h"
#include "support/read_in_pieces.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// 成績表.csv in code page 932, as typed on a Japanese console. The trail
// byte of 表 is 0x5C, the backslash: a name handled as single bytes would
// split there into a folder and a file.
constexpr std::string_view kSjisName = "\x90\xac\x90\xd1\x95\x5c.csv";
constexpr std::wstring_view kSjisNameWide = L"\u6210\u7e3e\u8868.csv";

class WindowsPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    directory_ = fs::temp_directory_path() /
                 ("tw-" + std::to_string(::GetCurrentProcessId()) + "-" + info->name());
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    fs::current_path(directory_);
  }

  void TearDown() override {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }

  void MakeFile(std::string_view name, std::string_view bytes) {
    const OpenResult opened = platform_.OpenFile(name, Access::kReadWrite, /*create=*/true);
    ASSERT_TRUE(opened.error.ok()) << name;
    ASSERT_TRUE(platform_.WriteFile(opened.handle, bytes).error.ok());
    platform_.CloseFile(opened.handle);
  }

  // The whole file, read in pieces of 4 bytes.
  std::string ReadWhole(FileHandle file) {
    const testing::PiecesRead read = testing::ReadInPieces<4>(
        [&](std::span<char> buffer) { return platform_.ReadFile(file, buffer); });
    EXPECT_TRUE(read.all_ok);
    return read.bytes;
  }

  std::string Contents(std::string_view name) {
    const OpenResult opened = platform_.OpenFile(name, Access::kRead, /*create=*/false);
    EXPECT_TRUE(opened.error.ok()) << name;
    if (!opened.error.ok()) return {};
    std::string bytes = ReadWhole(opened.handle);
    platform_.CloseFile(opened.handle);
    return bytes;
  }

  Platform& platform_ = SystemPlatform();
  fs::path previous_;
  fs::path directory_;
};

TEST_F(WindowsPlatformTest, ShiftJisNameMeansTheFileOfThatName) {
  MakeFile(kSjisName, "1,a,b,2\r\n");

  // Looked up by its UTF-16 name, without the seam's own conversion.
  EXPECT_TRUE(fs::is_regular_file(fs::path(std::wstring(kSjisNameWide))));
  EXPECT_FALSE(fs::exists(fs::path(L"\u6210\u7e3e")));  // no split at the 0x5C byte
  EXPECT_EQ(Contents(kSjisName), "1,a,b,2\r\n");
}

TEST_F(WindowsPlatformTest, RefusalsComeWithTheirKind) {
  fs::create_directory("sub");
  MakeFile("ok.csv", "");
  struct Case {
    std::string_view name;
    Access access;
    bool create;
    ErrorKind kind;
  };
  const Case cases[] = {
      {"missing.csv", Access::kRead, false, ErrorKind::kNotFound},
      {"missing.csv", Access::kReadWrite, false, ErrorKind::kNotFound},
      {"nofolder\\report.csv", Access::kReadWrite, true, ErrorKind::kNotFound},
      {"", Access::kRead, false, ErrorKind::kNotFound},
      {"", Access::kReadWrite, true, ErrorKind::kNotFound},
      // A lone lead byte is no code page 932 text: nothing may be created.
      {"\x82.csv", Access::kReadWrite, true, ErrorKind::kNotFound},
      // The system would stop at the zero byte and open ok.csv.
      {std::string_view("ok.csv\0.txt", 11), Access::kRead, false, ErrorKind::kNotFound},
      {"sub", Access::kReadWrite, true, ErrorKind::kIsDirectory},
      {"sub", Access::kRead, false, ErrorKind::kIsDirectory},
      {"sub", Access::kWrite, true, ErrorKind::kIsDirectory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "name '" << c.name << "', access "
                                      << static_cast<int>(c.access) << ", create " << c.create);
    const OpenResult opened = platform_.OpenFile(c.name, c.access, c.create);
    EXPECT_EQ(opened.handle, kNoFile);
    EXPECT_EQ(opened.error.kind, c.kind);
  }
  EXPECT_TRUE(fs::is_empty(fs::current_path() / "sub"));
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
}

TEST_F(WindowsPlatformTest, FileHeldOpenBySpreadsheetCanStillBeRead) {
  MakeFile("held.csv", "1,a,b,2\r\n");
  // A spreadsheet keeps the file it shows open and lets others only read it.
  const HANDLE spreadsheet =
      ::CreateFileW(L"held.csv", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(spreadsheet, INVALID_HANDLE_VALUE);

  EXPECT_EQ(platform_.OpenFile("held.csv", Access::kReadWrite, false).error.kind,
            ErrorKind::kPermission);
  EXPECT_EQ(Contents("held.csv"), "1,a,b,2\r\n");
  ::CloseHandle(spreadsheet);
}

TEST_F(WindowsPlatformTest, IdentityIsTheFileNotTheSpelling) {
  MakeFile("Scores.csv", "a");
  MakeFile("other.csv", "b");
  const OpenResult opened = platform_.OpenFile("Scores.csv", Access::kRead, false);
  ASSERT_TRUE(opened.error.ok());

  const IdentifyResult open = platform_.IdentifyFile(opened.handle);
  ASSERT_TRUE(open.error.ok());
  const FileId id = open.id;
  EXPECT_EQ(platform_.IdentifyPath("SCORES.CSV").id, id);
  EXPECT_EQ(platform_.IdentifyPath(".\\sub\\..\\scores.csv").id, id);
  EXPECT_NE(platform_.IdentifyPath("other.csv").id, id);
  EXPECT_EQ(platform_.IdentifyPath("missing.csv").error.kind, ErrorKind::kNotFound);
  EXPECT_EQ(platform_.IdentifyPath("").error.kind, ErrorKind::kNotFound);
  EXPECT_TRUE(platform_.CloseFile(opened.handle).ok());
}

TEST_F(WindowsPlatformTest, CutAfterFirstLinesDropsOldContentAndWritingGoesOn) {
  MakeFile("old.TBL.csv", "AN OLD REPORT\r\nWITH LINES\r\n");
  const OpenResult opened = platform_.OpenFile("old.TBL.csv", Access::kReadWrite, true);
  ASSERT_TRUE(opened.error.ok());
  EXPECT_EQ(opened.size, 27u);

  ASSERT_TRUE(platform_.WriteFile(opened.handle, "NEW\r\n").error.ok());
  ASSERT_TRUE(platform_.TruncateFile(opened.handle, 5).ok());
  ASSERT_TRUE(platform_.WriteFile(opened.handle, "MORE\r\n").error.ok());
  platform_.CloseFile(opened.handle);

  EXPECT_EQ(Contents("old.TBL.csv"), "NEW\r\nMORE\r\n");
}

TEST_F(WindowsPlatformTest, CreateMakesAnEmptyFileAndKeepsAnExistingOne) {
  const OpenResult created = platform_.OpenFile("new.csv", Access::kReadWrite, true);
  ASSERT_TRUE(created.error.ok());
  EXPECT_EQ(created.size, 0u);
  platform_.CloseFile(created.handle);
  EXPECT_EQ(fs::file_size("new.csv"), 0u);

  MakeFile("kept.csv", "x\r\ny");
  const OpenResult reopened = platform_.OpenFile("kept.csv", Access::kReadWrite, true);
  ASSERT_TRUE(reopened.error.ok());
  EXPECT_EQ(reopened.size, 4u);
  EXPECT_EQ(ReadWhole(reopened.handle), "x\r\ny");  // at its start, bytes untranslated
  platform_.CloseFile(reopened.handle);
}

// A file opened for this run alone: a device by any of its names is no
// file, and a file that another holds, or that this run holds already, is
// in use. Others may still read it.
TEST_F(WindowsPlatformTest, FileOpenedAloneIsARegularFileNobodyElseWrites) {
  fs::create_directory("sub");
  for (const std::string_view device : {"NUL", "con", "nul.TBL.csv", "sub\\NUL.csv"}) {
    const OpenResult refused = platform_.OpenFileExclusively(device, Access::kReadWrite);
    EXPECT_EQ(refused.error.kind, ErrorKind::kNotRegular) << device;
    EXPECT_EQ(refused.handle, kNoFile) << device;
  }
  EXPECT_EQ(platform_.OpenFileExclusively("sub", Access::kReadWrite).error.kind,
            ErrorKind::kIsDirectory);
  EXPECT_EQ(platform_.OpenFileExclusively("missing.csv", Access::kReadWrite).error.kind,
            ErrorKind::kNotFound);

  MakeFile("k.TBL.csv", "old");
  const OpenResult held = platform_.OpenFileExclusively("k.TBL.csv", Access::kReadWrite);
  ASSERT_TRUE(held.error.ok());
  EXPECT_EQ(held.size, 3u);
  EXPECT_EQ(platform_.OpenFileExclusively("k.TBL.csv", Access::kRead).error.kind,
            ErrorKind::kInUse);
  EXPECT_EQ(Contents("k.TBL.csv"), "old");
  EXPECT_TRUE(platform_.CloseFile(held.handle).ok());

  // A spreadsheet that shows the file keeps others from writing it.
  const HANDLE spreadsheet =
      ::CreateFileW(L"k.TBL.csv", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(spreadsheet, INVALID_HANDLE_VALUE);
  EXPECT_EQ(platform_.OpenFileExclusively("k.TBL.csv", Access::kReadWrite).error.kind,
            ErrorKind::kInUse);
  ::CloseHandle(spreadsheet);

  // So does a program that only reads it but locks a part of it; once the
  // lock is gone, the file opens.
  const HANDLE locker =
      ::CreateFileW(L"k.TBL.csv", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locker, INVALID_HANDLE_VALUE);
  OVERLAPPED first_byte{};
  ASSERT_TRUE(::LockFileEx(locker, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first_byte));
  EXPECT_EQ(platform_.OpenFileExclusively("k.TBL.csv", Access::kReadWrite).error.kind,
            ErrorKind::kInUse);
  EXPECT_EQ(Contents("k.TBL.csv"), "old");
  ::UnlockFileEx(locker, 0, 1, 0, &first_byte);
  const OpenResult unlocked = platform_.OpenFileExclusively("k.TBL.csv", Access::kReadWrite);
  EXPECT_TRUE(unlocked.error.ok());
  if (unlocked.error.ok()) platform_.CloseFile(unlocked.handle);
  ::CloseHandle(locker);
}

// A new file is made only where nothing has the name, and while it is
// written nobody else may write it.
TEST_F(WindowsPlatformTest, CreateNewFileTakesNoNameThatIsTaken) {
  fs::create_directory("sub");
  MakeFile("old.csv", "kept");
  for (const std::string_view taken : {"old.csv", "OLD.CSV", "sub", "NUL", "nul.TBL.csv"}) {
    const OpenResult refused = platform_.CreateNewFile(taken);
    EXPECT_EQ(refused.error.kind, ErrorKind::kExists) << taken;
    EXPECT_EQ(refused.handle, kNoFile) << taken;
  }
  EXPECT_EQ(Contents("old.csv"), "kept");
  EXPECT_EQ(platform_.CreateNewFile("nofolder\\new.csv").error.kind, ErrorKind::kNotFound);

  const OpenResult created = platform_.CreateNewFile(kSjisName);
  ASSERT_TRUE(created.error.ok());
  EXPECT_EQ(created.size, 0u);
  ASSERT_TRUE(platform_.WriteFile(created.handle, "x").error.ok());
  EXPECT_EQ(platform_.OpenFile(kSjisName, Access::kWrite, false).error.kind,
            ErrorKind::kPermission);
  EXPECT_EQ(Contents(kSjisName), "x");
  EXPECT_TRUE(platform_.CloseFile(created.handle).ok());
}

// Ctrl+C while a copy is written: the console handler deletes the partial
// file on its own thread while the program still has it open. The file
// must go once the program's handle closes, as it does when the program
// ends; a partial file that stayed would be clutter the teacher cannot
// explain.
TEST_F(WindowsPlatformTest, PartialFileCanBeDeletedWhileItIsWritten) {
  const OpenResult partial = platform_.CreatePartialFile("copy.fixed.csv.partial");
  ASSERT_TRUE(partial.error.ok());
  ASSERT_TRUE(platform_.WriteFile(partial.handle, "1,a,3A,80\r\n").error.ok());
  EXPECT_TRUE(::DeleteFileW(L"copy.fixed.csv.partial")) << ::GetLastError();
  platform_.CloseFile(partial.handle);
  EXPECT_FALSE(fs::exists("copy.fixed.csv.partial"));
  EXPECT_EQ(platform_.RemoveFile("copy.fixed.csv.partial").kind, ErrorKind::kNotFound);
}

TEST_F(WindowsPlatformTest, ErrorTextIsOneSentenceWithoutLineEnd) {
  // The wording differs between Windows versions (and wine); the form does
  // not. The failure report puts its own line end after it.
  for (const DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_DISK_FULL, ERROR_NOT_READY}) {
    const std::string text(platform_.ErrorText({ErrorKind::kOther, static_cast<int>(code)}));
    SCOPED_TRACE(text);
    ASSERT_GT(text.size(), 1u);
    EXPECT_EQ(text.back(), '.');
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
  }
  // A code the system has no text for still gets one.
  EXPECT_EQ(platform_.ErrorText({ErrorKind::kOther, 0x2000FFFF}), "Unknown error 536936447");
}

TEST_F(WindowsPlatformTest, DateTextIsMonthDayYearAndTime) {
  const std::regex form(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)");
  const std::string date(platform_.LocalDateText());
  EXPECT_TRUE(std::regex_match(date, form)) << date;
}

// The test runner reads standard output through a pipe: text for the user
// then goes out as the CP932 bytes a Japanese Windows writes, and the
// program shares no console window of its own that would close at its end.
TEST_F(WindowsPlatformTest, RedirectedOutputTakesCp932AndOwnsNoWindow) {
  PersonConsole& platform = SystemPersonConsole();
  EXPECT_EQ(platform.UserTextEncoding(), TextEncoding::kCp932);
  EXPECT_EQ(platform.FileNameEncoding(), TextEncoding::kCp932);
  EXPECT_FALSE(platform.OwnsConsoleWindow());
}

TEST_F(WindowsPlatformTest, OutputStreamsAreBinaryInputStaysAsDelivered) {
  SystemPlatform();
  // _setmode answers with the mode the stream had.
  EXPECT_EQ(::_setmode(::_fileno(stdout), _O_BINARY), _O_BINARY);
  EXPECT_EQ(::_setmode(::_fileno(stderr), _O_BINARY), _O_BINARY);
  EXPECT_EQ(::_setmode(::_fileno(stdin), _O_TEXT), _O_TEXT);
}

}  // namespace
}  // namespace tw

#endif  // _WIN32
