// The input channel: tables read line by line, opened for reading only.
#include "textio/table_input.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "channels_fixture.h"

namespace tw::testing {
namespace {

class TableInputTest : public ChannelsFixture {};

TEST_F(TableInputTest, TableIsReadLineByLineToItsEnd) {
  platform_.AddFile("a.csv", "no,name\r\n1,x,y,2\r\nlast");
  TableInput& table = io_.OpenTable("a.csv   ");  // trailing blanks are not part of the name
  ASSERT_TRUE(table.ReadLine(line_));
  EXPECT_EQ(Trimmed(line_), "no,name");
  ASSERT_TRUE(table.ReadLine(line_));
  EXPECT_EQ(Trimmed(line_), "1,x,y,2");
  ASSERT_TRUE(table.ReadLine(line_));
  EXPECT_EQ(Trimmed(line_), "last");
  EXPECT_FALSE(table.ReadLine(line_));
  EXPECT_EQ(platform_.largest_file_request(), 8192u);
}

TEST_F(TableInputTest, ReopenedTableStartsAfreshWithNothingReadAheadLeft) {
  platform_.AddFile("a.csv", "a1\na2\n");
  platform_.AddFile("b.csv", "b1\n");
  TableInput& table = io_.OpenTable("a.csv");
  ASSERT_TRUE(table.ReadLine(line_));
  io_.CloseTable();
  io_.CloseTable();  // closing a closed unit does nothing
  io_.OpenTable("b.csv");
  ASSERT_TRUE(table.ReadLine(line_));
  EXPECT_EQ(Trimmed(line_), "b1");
  EXPECT_FALSE(table.ReadLine(line_));
}

// A read error is never taken for the end of the table.
TEST_F(TableInputTest, ReadErrorOnATableEndsTheRun) {
  const std::string long_line(100, 'x');
  // In the first line, in a long line's stored part, in its skipped part, at
  // the very end.
  for (std::size_t error_at : {2, 50, 90, 105}) {
    SCOPED_TRACE(error_at);
    FakePlatform platform;
    Channels io(platform);
    platform.AddFile("t.csv", "1,a\n" + long_line + "\n").read_error_at = error_at;
    TableInput& table = io.OpenTable("t.csv");
    int lines = 0;
    EXPECT_EQ(RunUntilFailure(io,
                              [&] {
                                while (table.ReadLine(line_) && lines < 5) ++lines;
                              }),
              kExitFailure);
    ExpectFailureReport(platform.error_output(), Unit::kTable, "t.csv", Text(EIO));
  }
}

TEST_F(TableInputTest, PermissionRefusedOnEveryAccess) {
  FakePlatform::File& file = platform_.AddFile("locked.csv", "x\n");
  file.readable = false;
  file.writable = false;
  EXPECT_EQ(FailingRun([&] { io_.OpenTable("locked.csv"); }), kExitFailure);
  ExpectReport(Unit::kTable, "", "Permission denied trying to open file 'locked.csv'");
}

// A table is only ever read, so it is opened for reading and nothing else:
// a file that may not be written opens at once, and one that may not be
// read is refused rather than taken as an empty table.
TEST_F(TableInputTest, TableIsOpenedForReadingOnly) {
  platform_.AddFile("ro.csv", "1\n").writable = false;
  platform_.AddFile("rw.csv", "2\n");
  platform_.RefuseOpen("rw.csv", Access::kReadWrite, PosixError(EIO));
  platform_.RefuseOpen("rw.csv", Access::kWrite, PosixError(EIO));
  for (const char* name : {"ro.csv", "rw.csv"}) {
    TableInput& table = io_.OpenTable(name);
    ASSERT_TRUE(table.ReadLine(line_)) << name;
    io_.CloseTable();
  }

  platform_.AddFile("wo.csv", "3\n").readable = false;
  EXPECT_EQ(FailingRun([&] { io_.OpenTable("wo.csv"); }), kExitFailure);
  ExpectReport(Unit::kTable, "", "Permission denied trying to open file 'wo.csv'");
}

TEST_F(TableInputTest, FailedCloseOfATableLosesNothing) {
  platform_.AddFile("a.csv", "1\n").close_error = PosixError(EIO);
  io_.OpenTable("a.csv");
  io_.CloseTable();
  io_.OpenTable("a.csv");
  EXPECT_EQ(io_.Finish(kExitNormal), kExitNormal);
  EXPECT_TRUE(platform_.error_output().empty());
}

}  // namespace
}  // namespace tw::testing
