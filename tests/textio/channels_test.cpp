// The rules that join the channels: one file per unit, the report on disk whenever the console is
// read, the end of the run.
#include "textio/channels.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "channels_fixture.h"

namespace tw::testing {
namespace {

class ChannelsTest : public ChannelsFixture {};

TEST_F(ChannelsTest, OpenRefusalsNameTheUnitAndGiveTheReason) {
  struct Case {
    bool report;
    std::string name;
    std::string reason;
  };
  const Case cases[] = {
      {false, "missing.csv  ", "File 'missing.csv' does not exist"},
      {false, std::string(kFileNameLength, ' '), "File '' does not exist"},
      {false, " a.csv", "File ' a.csv' does not exist"},  // a leading blank stays
      {false, "dir", "'dir' is a directory"},
      {true, "dir", "'dir' is a directory"},
      {false, "busy.csv", Text(EMFILE)},
      {true, "busy.csv", Text(EMFILE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform;
    platform.AddFile("a.csv");
    platform.AddDirectory("dir");
    platform.RefuseOpen("busy.csv", PosixError(EMFILE));
    Channels io(platform);
    EXPECT_EQ(RunUntilFailure(io,
                              [&] {
                                if (c.report) {
                                  io.CreateReport(c.name);
                                } else {
                                  io.OpenTable(c.name);
                                }
                              }),
              kExitFailure);
    // The unit has no name while its open fails.
    ExpectFailureReport(platform.error_output(), c.report ? Unit::kReport : Unit::kTable, "",
                        c.reason);
    EXPECT_EQ(platform.open_handles(), 0);
  }
}

TEST_F(ChannelsTest, FileOpenOnTheOtherUnitIsRefused) {
  platform_.AddFile("a.csv", "1\n");
  platform_.Link("a.csv", "alias.csv");
  struct Case {
    bool table_first;
    std::string table;
    std::string report;
  };
  const Case cases[] = {
      {false, "a.TBL.csv", "a.TBL.csv"},  // the report given as a table
      {false, "a.TBL.csv  ", "a.TBL.csv"},
      {true, "a.csv", "a.csv"},  // a report named like the open table
      {true, "a.csv", "alias.csv"},
      {false, "alias.csv", "a.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table + " / " + c.report);
    FakePlatform platform;
    platform.AddFile("a.csv", "1\n");
    platform.Link("a.csv", "alias.csv");
    Channels io(platform);
    EXPECT_EQ(RunUntilFailure(io,
                              [&] {
                                if (c.table_first) {
                                  io.OpenTable(c.table);
                                  io.CreateReport(c.report);
                                } else {
                                  io.CreateReport(c.report);
                                  io.OpenTable(c.table);
                                }
                              }),
              kExitFailure);
    ExpectFailureReport(platform.error_output(), c.table_first ? Unit::kReport : Unit::kTable, "",
                        "File already opened in another unit");
    EXPECT_EQ(platform.open_handles(), 0);
  }
}

// A file whose identity cannot be had might be the one open on the other
// unit: it is refused, never taken for a different file.
TEST_F(ChannelsTest, FileWhoseIdentityCannotBeHadIsRefused) {
  struct Case {
    bool table_first;
    std::string faulty;  // the file whose identity cannot be had
    Unit refused;
  };
  const Case cases[] = {
      {false, "a.csv", Unit::kTable},      // the name of the table to open
      {false, "a.TBL.csv", Unit::kTable},  // the open report
      {true, "a.csv", Unit::kReport},      // the open table
      {true, "a.TBL.csv", Unit::kReport},  // the name of the report to create
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faulty);
    FakePlatform platform;
    platform.AddFile("a.csv", "1\n");
    platform.AddFile("a.TBL.csv");
    Channels io(platform);
    EXPECT_EQ(RunUntilFailure(io,
                              [&] {
                                if (c.table_first) io.OpenTable("a.csv");
                                if (!c.table_first) io.CreateReport("a.TBL.csv");
                                platform.file(c.faulty).identify_error = PosixError(EIO);
                                if (c.table_first) io.CreateReport("a.TBL.csv");
                                if (!c.table_first) io.OpenTable("a.csv");
                              }),
              kExitFailure);
    ExpectFailureReport(platform.error_output(), c.refused, "", Text(EIO));
    EXPECT_EQ(platform.open_handles(), 0);
  }
}

TEST_F(ChannelsTest, ANameThatLeadsNowhereIsNoOtherUnitsFile) {
  platform_.AddFile("a.csv", "1\n");
  io_.CreateReport("a.TBL.csv");
  EXPECT_EQ(FailingRun([&] { io_.OpenTable("missing.csv"); }), kExitFailure);
  ExpectReport(Unit::kTable, "", "File 'missing.csv' does not exist");
}

TEST_F(ChannelsTest, EndOfConsoleInputEndsTheRunKeepingTheReport) {
  platform_.SetConsoleInput("a.csv\n");
  ReportFile& report = io_.CreateReport("a.TBL.csv");
  report.Write(u8"('title')");
  report.Write(u8"('line',i3)", std::int32_t{2});
  io_.console().ReadAnswer(answer_);
  EXPECT_EQ(FailingRun([&] { io_.console().ReadAnswer(answer_); }), kExitFailure);
  ExpectReport(Unit::kConsoleIn, "stdin", "End of file");
  EXPECT_EQ(platform_.file("a.TBL.csv").bytes, "title\r\nline  2\r\n");
}

TEST_F(ChannelsTest, ReportLinesReachTheFileBeforeEveryConsoleRead) {
  platform_.SetConsoleInput("b.csv\n\n");
  ReportFile& report = io_.CreateReport("k.TBL.csv");
  report.Write(u8"(' TITLE')");
  io_.console().ReadAnswer(answer_);
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes, " TITLE\r\n");
  report.Write(u8"('more')");
  io_.console().WaitForReturn();
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes, " TITLE\r\nmore\r\n");
}

TEST_F(ChannelsTest, ReportWriteFailureBeforeAConsoleReadEndsTheRunUnread) {
  const std::function<void(Channels&, FileNameBuffer&)> reads[] = {
      [](Channels& io, FileNameBuffer& answer) { io.console().ReadAnswer(answer); },
      [](Channels& io, FileNameBuffer&) { io.console().WaitForReturn(); },
  };
  for (const auto& read : reads) {
    FakePlatform platform;
    platform.SetConsoleInput("b.csv\n");
    platform.AddFile("k.TBL.csv").write_limit = 3;
    Channels io(platform);
    ReportFile& report = io.CreateReport("k.TBL.csv");
    report.Write(u8"(' TITLE')");
    EXPECT_EQ(RunUntilFailure(io, [&] { read(io, answer_); }), kExitFailure);
    ExpectFailureReport(platform.error_output(), Unit::kReport, "k.TBL.csv", Text(ENOSPC));
    EXPECT_EQ(platform.console_reads(), 0);
    EXPECT_EQ(platform.file("k.TBL.csv").bytes, " TI");
  }
}

// A table can keep the program waiting as long as the console (a FIFO whose
// writer is slow, a network file): the report's lines are in the file
// before its first line is read. Once per table: lines written while it is
// read wait for the next table or the next console read.
TEST_F(ChannelsTest, ReportLinesReachTheFileBeforeEachTableIsRead) {
  platform_.AddFile("a.csv", "1\n2\n");
  platform_.AddFile("b.csv", "3\n").read_error_at = 0;
  ReportFile& report = io_.CreateReport("k.TBL.csv");
  report.Write(u8"(' TITLE')");
  TableInput& a = io_.OpenTable("a.csv");
  ASSERT_TRUE(a.ReadLine(line_));
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes, " TITLE\r\n");
  report.Write(u8"('B')");
  ASSERT_TRUE(a.ReadLine(line_));
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes, " TITLE\r\n");
  io_.CloseTable();
  TableInput& b = io_.OpenTable("b.csv");
  try {
    b.ReadLine(line_);  // fails, so that the file is seen before the end closes it
    ADD_FAILURE() << "the read failure did not end the run";
  } catch (const RunEnd&) {
    EXPECT_EQ(platform_.file("k.TBL.csv").bytes, " TITLE\r\nB\r\n");
  }
}

TEST_F(ChannelsTest, ReportWriteFailureBeforeATableIsReadEndsTheRunUnread) {
  platform_.AddFile("a.csv", "1\n");
  platform_.AddFile("k.TBL.csv").write_limit = 3;
  ReportFile& report = io_.CreateReport("k.TBL.csv");
  report.Write(u8"(' TITLE')");
  TableInput& table = io_.OpenTable("a.csv");
  EXPECT_EQ(FailingRun([&] { table.ReadLine(line_); }), kExitFailure);
  ExpectReport(Unit::kReport, "k.TBL.csv", Text(ENOSPC));
  EXPECT_EQ(platform_.largest_file_request(), 0u);
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes, " TI");
}

TEST_F(ChannelsTest, FinishClosesEveryUnit) {
  platform_.AddFile("a.csv", "1\n");
  io_.OpenTable("a.csv");
  ReportFile& report = io_.CreateReport("a.TBL.csv");
  report.Write(u8"('x')");
  EXPECT_EQ(platform_.open_handles(), 2);
  EXPECT_EQ(io_.Finish(kExitNormal), kExitNormal);
  EXPECT_EQ(platform_.open_handles(), 0);
  EXPECT_EQ(platform_.file("a.TBL.csv").bytes, "x\r\n");
}

TEST_F(ChannelsTest, EndRunCarriesItsStatusWithoutAReport) {
  try {
    EndRun(kExitInputError);
    ADD_FAILURE() << "the run went on";
  } catch (const RunEnd& end) {
    EXPECT_EQ(io_.Finish(end.status), kExitInputError);
  }
  EXPECT_TRUE(platform_.error_output().empty());
}

TEST_F(ChannelsTest, DateTextIsBlankFilledOrAllBlankWhenTooLong) {
  DateBuffer date;
  platform_.SetDateText("03/08/21 14:55:02");
  io_.DateText(date);
  EXPECT_EQ(View(date), "03/08/21 14:55:02" + std::string(63, ' '));
  platform_.SetDateText(std::string(80, 'd'));
  io_.DateText(date);
  EXPECT_EQ(View(date), std::string(80, 'd'));
  platform_.SetDateText(std::string(81, 'd'));
  io_.DateText(date);
  EXPECT_EQ(View(date), std::string(80, ' '));
}

}  // namespace
}  // namespace tw::testing
