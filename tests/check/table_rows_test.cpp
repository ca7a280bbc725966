// A table read as tallyweave reads it (80-byte lines) and as a person does
// (rows, a quoted line break kept in its cell, a final Ctrl-Z dropped).
#include "check/table_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/table_format.h"
#include "support/fake_platform.h"
#include "textio/bytes.h"

namespace tw {
namespace {

using ::tw::testing::FakePlatform;
using ::tw::testing::PosixError;

// Holds copies, because ReadTable passes the same TableRow to Next for each row and its contents
// are replaced.
struct Row {
  std::int32_t first_line;
  std::size_t line_count;
  std::string text;
  std::string first_line_as_loaded;  // line[0] without the blanks that pad it
  // Counts the line's bytes before the cut to kLineLength, so it can exceed the size of
  // first_line_as_loaded.
  std::size_t first_line_length;
};

struct Read {
  std::vector<Row> rows;
  SysError error;
};

Read ReadTable(FakePlatform& platform, const std::string& bytes) {
  platform.AddFile("t.csv", bytes);
  const OpenResult opened = platform.OpenFile("t.csv", Access::kRead, false);
  // Static objects keep their state from one call to the next, so Start has to clear what the
  // previous table left behind.
  static TableRows rows;
  static TableRow row;
  FileBytes source(platform, opened.handle);
  rows.Start(source, bytes.ends_with(kCtrlZ));
  Read read;
  while (rows.Next(row)) {
    read.rows.push_back({row.first_line, row.line_count, std::string(row.text),
                         std::string(TrimTrailingBlanks(View(row.line[0]))), row.line_length[0]});
  }
  // Next returns false both at the end of the table and on a failed read; only error() tells them
  // apart, so it is taken after the loop.
  read.error = rows.error();
  platform.CloseFile(opened.handle);
  return read;
}

TEST(TableRowsTest, AQuotedLineBreakKeepsOneRowOverTwoLines) {
  FakePlatform platform;
  const Read read = ReadTable(platform, "1,\"Ann\r\nLee\",3A,80\r\n2,Bo,3A,70\r\n");
  ASSERT_EQ(read.rows.size(), 2u);
  EXPECT_EQ(read.rows[0].first_line, 1);
  EXPECT_EQ(read.rows[0].line_count, 2u);
  EXPECT_EQ(read.rows[0].text, "1,\"Ann\nLee\",3A,80");
  EXPECT_EQ(read.rows[0].first_line_as_loaded, "1,\"Ann");  // tallyweave sees two lines
  EXPECT_EQ(read.rows[1].first_line, 3);
  EXPECT_EQ(read.rows[1].text, "2,Bo,3A,70");
}

TEST(TableRowsTest, AFinalCtrlZIsLeftToTheLoaderAlone) {
  FakePlatform platform;
  // No line break follows the Ctrl-Z, so this also covers a last row ended by the end of the file.
  const Read read = ReadTable(platform, "1,Ann,3A,80\r\n2,Bo,3A,72\x1A");
  ASSERT_EQ(read.rows.size(), 2u);
  EXPECT_EQ(read.rows[0].text, "1,Ann,3A,80");
  EXPECT_EQ(read.rows[1].text, "2,Bo,3A,72");
  EXPECT_EQ(read.rows[1].first_line_as_loaded, "2,Bo,3A,72\x1A");
}

TEST(TableRowsTest, ALongLineIsCutForTheLoaderAndWholeForAPerson) {
  FakePlatform platform;
  // 2 + 90 + 6 = 98 bytes, 18 more than the loader's 80.
  const std::string line = "1," + std::string(90, 'x') + ",3A,80";
  const Read read = ReadTable(platform, line + "\r\n");
  ASSERT_EQ(read.rows.size(), 1u);
  EXPECT_EQ(read.rows[0].text, line);
  EXPECT_EQ(read.rows[0].first_line_as_loaded, line.substr(0, kLineLength));
  EXPECT_EQ(read.rows[0].first_line_length, line.size());
}

TEST(TableRowsTest, AReadFailureEndsTheRowsAndIsTold) {
  FakePlatform platform;
  const std::string bytes = "1,Ann,3A,80\r\n2,Bo,3A,70\r\n";
  // The first line takes bytes 0 to 12 with its CR LF, so offset 14 falls inside the second line.
  platform.AddFile("t.csv", bytes).read_error_at = 14;
  const OpenResult opened = platform.OpenFile("t.csv", Access::kRead, false);
  TableRows rows;
  TableRow row;
  FileBytes source(platform, opened.handle);
  rows.Start(source, false);
  // Next must return false after the failure, or this loop would not end.
  while (rows.Next(row)) {
  }
  EXPECT_EQ(rows.error().kind, PosixError(EIO).kind);
  platform.CloseFile(opened.handle);
}

}  // namespace
}  // namespace tw
