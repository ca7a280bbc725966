// The page's in-memory file system, built natively: what the program sees
// of it must behave as a POSIX file system would for the text I/O layer,
// also while the page replaces or removes files during a run.
#include "memory_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <span>
#include <string>

#include "support/read_in_pieces.h"

namespace tw::web {
namespace {

// The whole file, read in pieces of 3 bytes.
std::string ReadAll(MemoryFiles& files, FileHandle handle) {
  // Each Read moves the handle's position on by what it returned, so the pieces follow one
  // another. The position stays at the end: a second call on the same handle would not see the
  // bytes again.
  const testing::PiecesRead read =
      testing::ReadInPieces<3>([&](std::span<char> buffer) { return files.Read(handle, buffer); });
  // EXPECT, not ASSERT: a failing ASSERT returns without a value, which a function returning a
  // string cannot do.
  EXPECT_TRUE(read.all_ok);
  return read.bytes;
}

// Lookup compares bytes only, so a change of case or a trailing space makes another name.
TEST(MemoryFilesTest, NamesAreExactBytes) {
  MemoryFiles files;
  const std::string name = "\x8d\x91\x8c\xea.csv";  // CP932, as the page passes it
  ASSERT_TRUE(files.Put(name, "1,a,b,2\r\n"));
  const OpenResult opened = files.Open(name, Access::kRead, false);
  ASSERT_TRUE(opened.error.ok());
  EXPECT_EQ(opened.size, 9u);
  EXPECT_EQ(ReadAll(files, opened.handle), "1,a,b,2\r\n");
  // The first two names miss in the lookup; the empty one is refused before it.
  for (const std::string other : {"\x8d\x91\x8c\xea.CSV", "\x8d\x91\x8c\xea.csv ", ""}) {
    const OpenResult missing = files.Open(other, Access::kRead, false);
    EXPECT_EQ(missing.error.kind, ErrorKind::kNotFound) << other;
    EXPECT_EQ(missing.handle, kNoFile);
  }
  // Opened with create set, so only the zero byte can explain the refusal; a plain missing name
  // would have been made. The length 3 is given because a bare literal would end at the zero.
  EXPECT_EQ(files.Open(std::string("a\0b", 3), Access::kRead, true).error.kind,
            ErrorKind::kNotFound);
}

// Opening an existing file with create set keeps its bytes, so a shorter report must be cut to
// size after it is written.
TEST(MemoryFilesTest, ReportIsCreatedWrittenCutAndHandedBackOnClose) {
  MemoryFiles files;
  ASSERT_TRUE(files.Put("old.TBL.csv", "an earlier, longer report"));
  const OpenResult report = files.Open("old.TBL.csv", Access::kReadWrite, true);
  ASSERT_TRUE(report.error.ok());
  EXPECT_EQ(report.size, 25u);
  EXPECT_TRUE(files.Write(report.handle, "new").error.ok());
  // The write replaces only the first 3 of the 25 bytes; without the cut, the other 22 would still
  // follow "new".
  EXPECT_TRUE(files.Truncate(report.handle, 3).ok());
  const MemoryFiles::Closed closed = files.Close(report.handle);
  EXPECT_EQ(closed.name, "old.TBL.csv");
  EXPECT_TRUE(closed.written);
  EXPECT_EQ(*files.Find("old.TBL.csv"), "new");

  const OpenResult created = files.Open("fresh.TBL.csv", Access::kReadWrite, true);
  ASSERT_TRUE(created.error.ok());
  EXPECT_EQ(created.size, 0u);
  // Creating a file is not writing to it: the flag stays false although the empty file now exists.
  EXPECT_FALSE(files.Close(created.handle).written);
  EXPECT_EQ(*files.Find("fresh.TBL.csv"), "");
}

TEST(MemoryFilesTest, NewFileIsMadeOnlyWhereNoFileHasTheName) {
  MemoryFiles files;
  ASSERT_TRUE(files.Put("old.csv", "kept"));
  const OpenResult taken = files.CreateNew("old.csv");
  EXPECT_EQ(taken.error.kind, ErrorKind::kExists);
  EXPECT_EQ(taken.handle, kNoFile);
  EXPECT_EQ(*files.Find("old.csv"), "kept");
  // The empty name is refused as naming no file, before the question of whether it is taken.
  EXPECT_EQ(files.CreateNew("").error.kind, ErrorKind::kNotFound);

  const OpenResult created = files.CreateNew("new.csv");
  ASSERT_TRUE(created.error.ok());
  EXPECT_EQ(created.size, 0u);
  // The name counts as taken from the moment of creation, while the first handle is still open and
  // nothing has been written.
  EXPECT_EQ(files.CreateNew("new.csv").error.kind, ErrorKind::kExists);
  EXPECT_TRUE(files.Write(created.handle, "x").error.ok());
  const MemoryFiles::Closed closed = files.Close(created.handle);
  EXPECT_EQ(closed.name, "new.csv");
  EXPECT_TRUE(closed.written);
  EXPECT_EQ(*files.Find("new.csv"), "x");
}

// The access given at opening binds the handle, and each refused call comes back as EBADF.
TEST(MemoryFilesTest, AccessIsEnforced) {
  MemoryFiles files;
  ASSERT_TRUE(files.Put("t.csv", "x"));
  const OpenResult reading = files.Open("t.csv", Access::kRead, false);
  EXPECT_EQ(files.Write(reading.handle, "y").error.code, EBADF);
  EXPECT_EQ(files.Truncate(reading.handle, 0).code, EBADF);
  const OpenResult writing = files.Open("t.csv", Access::kWrite, false);
  std::array<char, 4> buffer;
  EXPECT_EQ(files.Read(writing.handle, buffer).error.code, EBADF);
  // Shows two things: the refused write and cut changed nothing, and opening for writing does not
  // empty a file.
  EXPECT_EQ(*files.Find("t.csv"), "x");
}

// The two files hold equal bytes, so an identity taken from the content would fail here. The nodes
// are numbered 1 for a.csv and 2 for b.csv; the second Put of a.csv makes node 3, while the handle
// stays on node 1.
TEST(MemoryFilesTest, IdentityFollowsTheFileNotTheName) {
  MemoryFiles files;
  ASSERT_TRUE(files.Put("a.csv", "1"));
  ASSERT_TRUE(files.Put("b.csv", "1"));
  const OpenResult a = files.Open("a.csv", Access::kRead, false);
  EXPECT_EQ(files.IdentifyPath("a.csv").id, files.IdentifyFile(a.handle).id);
  EXPECT_FALSE(files.IdentifyPath("b.csv").id == files.IdentifyFile(a.handle).id);
  EXPECT_EQ(files.IdentifyPath("c.csv").error.kind, ErrorKind::kNotFound);
  // Replaced while open: the name is a new file, the handle keeps the old.
  ASSERT_TRUE(files.Put("a.csv", "2"));
  EXPECT_FALSE(files.IdentifyPath("a.csv").id == files.IdentifyFile(a.handle).id);
}

// Both files lose their name while open, one to a replacement and one to a removal; the open
// handle alone keeps the old bytes.
TEST(MemoryFilesTest, FilesReplacedOrRemovedDuringARunStayReadableThroughTheirHandles) {
  MemoryFiles files;
  ASSERT_TRUE(files.Put("a.csv", "first"));
  ASSERT_TRUE(files.Put("b.csv", "kept"));
  const OpenResult a = files.Open("a.csv", Access::kRead, false);
  const OpenResult b = files.Open("b.csv", Access::kRead, false);
  ASSERT_TRUE(files.Put("a.csv", "second"));
  files.Remove("b.csv");
  EXPECT_EQ(ReadAll(files, a.handle), "first");
  EXPECT_EQ(ReadAll(files, b.handle), "kept");
  EXPECT_EQ(files.Find("b.csv"), nullptr);
  EXPECT_EQ(files.Open("b.csv", Access::kRead, false).error.kind, ErrorKind::kNotFound);
  files.Close(a.handle);
  files.Close(b.handle);
  // Closing the handle on the old a.csv drops only the old bytes; the replacement has a node of
  // its own.
  EXPECT_EQ(*files.Find("a.csv"), "second");
  EXPECT_EQ(files.IdentifyFile(a.handle).error.code, EBADF);
}

// Outside files as the page's check reads tables that stay in the browser:
// bytes from the reader at the handle's position, nothing written.
class TextsOutside final : public OutsideReader {
 public:
  // Key 9 fails, key 1 reads `first`, and other keys read `second`.
  IoResult Read(std::uint64_t key, std::uint64_t position, std::span<char> buffer) override {
    if (key == kUnreadable) return {0, {ErrorKind::kOther, EIO}};
    const std::string& text = key == 1 ? first : second;
    // Needed before the copy: std::string::copy throws when the position is past the end. The end
    // itself is 0 bytes without an error.
    if (position >= text.size()) return {0, {}};
    const std::size_t count = text.copy(buffer.data(), buffer.size(), position);
    return {count, {}};
  }
  static constexpr std::uint64_t kUnreadable = 9;
  std::string first = "1,Aoki,1A,50\r\n2,Baba,2B,70\r\n";
  std::string second = "x";
};

TEST(MemoryFilesTest, OutsideFilesAreReadThroughTheReaderAndNeverWritten) {
  // Declared before `files`, which keeps a pointer to it, so that it is destroyed after `files`.
  TextsOutside outside;
  MemoryFiles files(outside);
  ASSERT_TRUE(files.PutOutside("a.csv", 1, outside.first.size()));
  ASSERT_TRUE(files.PutOutside("bad.csv", TextsOutside::kUnreadable, 5));
  const OpenResult a = files.Open("a.csv", Access::kRead, false);
  ASSERT_TRUE(a.error.ok());
  // The size is the one given to PutOutside; opening does not ask the reader.
  EXPECT_EQ(a.size, outside.first.size());
  // 28 bytes in pieces of 3: nine full pieces and one of a single byte, each asked for at the
  // position where the last one ended.
  EXPECT_EQ(ReadAll(files, a.handle), outside.first);
  EXPECT_FALSE(files.Close(a.handle).written);
  EXPECT_EQ(files.Find("a.csv"), nullptr);  // its bytes are not here
  EXPECT_EQ(files.Open("a.csv", Access::kReadWrite, false).error.kind, ErrorKind::kPermission);
  EXPECT_EQ(files.Open("a.csv", Access::kWrite, true).error.kind, ErrorKind::kPermission);
  EXPECT_EQ(files.CreateNew("a.csv").error.kind, ErrorKind::kExists);
  // Opening succeeds because it reads nothing; the reader's error comes out unchanged at the first
  // Read.
  const OpenResult bad = files.Open("bad.csv", Access::kRead, false);
  std::array<char, 4> buffer{};
  EXPECT_EQ(files.Read(bad.handle, buffer).error.code, EIO);
  files.Close(bad.handle);
  // Replaced by a file held here, and back.
  ASSERT_TRUE(files.Put("a.csv", "here"));
  EXPECT_EQ(*files.Find("a.csv"), "here");
  // Key 2 leads to `second`, so reading "x" shows that the new key is used and neither "here" nor
  // the first table is left under the name.
  ASSERT_TRUE(files.PutOutside("a.csv", 2, 1));
  const OpenResult again = files.Open("a.csv", Access::kRead, false);
  EXPECT_EQ(ReadAll(files, again.handle), "x");
}

TEST(MemoryFilesTest, ErrorTextsReadAsOnTheLinuxConsole) {
  // The text is chosen by the error number; the kind plays no part.
  EXPECT_EQ(MemoryFiles::ErrorText({ErrorKind::kNotFound, ENOENT}), "No such file or directory");
  EXPECT_EQ(MemoryFiles::ErrorText({ErrorKind::kOther, ENOSPC}), "No space left on device");
}

}  // namespace
}  // namespace tw::web
