// The report channel: creation, blocks, the cut of an old report, and every failure on the way.
#include "textio/report_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "channels_fixture.h"

namespace tw::testing {
namespace {

class ReportFileTest : public ChannelsFixture {};

// A report that cannot be created is refused for the reason that stops it,
// never as a file that does not exist.
TEST_F(ReportFileTest, ReportThatCannotBeCreatedIsRefusedForItsReason) {
  struct Case {
    int code;
    std::string reason;
  };
  const Case cases[] = {
      {EACCES, "Permission denied trying to open file 'r.TBL.csv'"},
      {EROFS, Text(EROFS)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    FakePlatform platform;
    platform.RefuseOpen("r.TBL.csv", Access::kReadWrite, PosixError(c.code));
    platform.RefuseOpen("r.TBL.csv", Access::kWrite, PosixError(c.code));
    Channels io(platform);
    EXPECT_EQ(RunUntilFailure(io, [&] { io.CreateReport("r.TBL.csv"); }), kExitFailure);
    ExpectFailureReport(platform.error_output(), Unit::kReport, "", c.reason);
  }
}

TEST_F(ReportFileTest, OnlyPermissionAndReadOnlyMediumLeadToAnotherAccess) {
  platform_.RefuseOpen("r.TBL.csv", Access::kReadWrite, PosixError(EIO));
  EXPECT_EQ(FailingRun([&] { io_.CreateReport("r.TBL.csv"); }), kExitFailure);
  ExpectReport(Unit::kReport, "", Text(EIO));
}

TEST_F(ReportFileTest, ReportThatMayNotBeReadOpensForWritingOnly) {
  platform_.AddFile("w.TBL.csv").readable = false;
  ReportFile& report = io_.CreateReport("w.TBL.csv");
  report.Write(u8"('title')");
  EXPECT_EQ(io_.Finish(kExitNormal), kExitNormal);
  EXPECT_EQ(platform_.file("w.TBL.csv").bytes, "title\r\n");
}

TEST_F(ReportFileTest, MissingReportIsCreatedAndWrittenAtTheEnd) {
  ReportFile& report = io_.CreateReport("k.TBL.csv");
  ASSERT_TRUE(platform_.Exists("k.TBL.csv"));
  report.Write(u8"(' TITLE')");
  report.Write(u8"(1x,62(1h=))");
  EXPECT_EQ(io_.Finish(kExitNormal), kExitNormal);
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes, " TITLE\r\n " + std::string(62, '=') + "\r\n");
  EXPECT_TRUE(platform_.error_output().empty());
}

// What is at the report's name and cannot take this run's report is left
// as it was: a report another run is writing, something that is no file,
// a link to a missing file (whose target could be anywhere).
TEST_F(ReportFileTest, NameThatCannotTakeTheReportIsRefusedAndLeftAsItWas) {
  struct Case {
    std::string what;
    std::string reason;
  };
  const Case cases[] = {
      {"held", "File 'k.TBL.csv' is in use by another run or program"},
      {"special", "'k.TBL.csv' is not a regular file"},
      {"dangling", "'k.TBL.csv' is a link to a missing file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform platform;
    if (c.what == "dangling") {
      platform.AddDanglingLink("k.TBL.csv");
    } else {
      platform.AddFile("k.TBL.csv", "another run's lines\r\n").special = c.what == "special";
    }
    if (c.what == "held") {
      ASSERT_TRUE(platform.OpenFileExclusively("k.TBL.csv", Access::kReadWrite).error.ok());
    }
    const int held_before = platform.open_handles();
    Channels io(platform);
    EXPECT_EQ(RunUntilFailure(io, [&] { io.CreateReport("k.TBL.csv"); }), kExitFailure);
    ExpectFailureReport(platform.error_output(), Unit::kReport, "", c.reason);
    EXPECT_EQ(platform.open_handles(), held_before);
    if (c.what == "dangling") {
      EXPECT_FALSE(platform.Exists("k.TBL.csv"));
    } else {
      EXPECT_EQ(platform.file("k.TBL.csv").bytes, "another run's lines\r\n");
    }
  }
}

// The report is this run's alone from its open to its close, whether it
// was made or found: a second run is refused all that time.
TEST_F(ReportFileTest, ReportIsHeldByItsRunUntilTheEnd) {
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed);
    FakePlatform platform;
    if (existed) platform.AddFile("k.TBL.csv", "old\r\n");
    Channels io(platform);
    io.CreateReport("k.TBL.csv").Write(u8"('title')");
    EXPECT_EQ(platform.OpenFileExclusively("k.TBL.csv", Access::kReadWrite).error.kind,
              ErrorKind::kInUse);
    EXPECT_EQ(platform.CreateNewFile("k.TBL.csv").error.kind, ErrorKind::kExists);
    EXPECT_EQ(io.Finish(kExitNormal), kExitNormal);
    EXPECT_TRUE(platform.OpenFileExclusively("k.TBL.csv", Access::kReadWrite).error.ok());
  }
}

TEST_F(ReportFileTest, ReportIsWrittenInBlocks) {
  ReportFile& report = io_.CreateReport("k.TBL.csv");
  for (int i = 0; i < 1000; ++i) report.Write(u8"(i8)", std::int32_t{i});
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes.size(), 8192u);
  EXPECT_EQ(io_.Finish(kExitNormal), kExitNormal);
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes.size(), 10000u);
}

// An old report is gone as soon as the run holds the file, so that
// whatever the run leaves there is its own: also a run that ends before its
// first line, or whose first block fails midway.
TEST_F(ReportFileTest, ExistingReportIsCutWhenItIsHeld) {
  platform_.AddFile("k.TBL.csv", std::string(20000, 'o') + "\r\n");
  ReportFile& report = io_.CreateReport("k.TBL.csv");
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes, "");
  report.Write(u8"(' TITLE'/)");
  report.Write(u8"('next')");
  EXPECT_EQ(io_.Finish(kExitNormal), kExitNormal);
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes, " TITLE\r\n\r\nnext\r\n");
}

TEST_F(ReportFileTest, FailedFirstWriteLeavesNoOldTail) {
  FakePlatform::File& file = platform_.AddFile("k.TBL.csv", std::string(5000, 'o'));
  file.write_limit = 10;
  ReportFile& report = io_.CreateReport("k.TBL.csv");
  EXPECT_EQ(FailingRun([&] {
              for (int i = 0; i < 1000; ++i) report.Write(u8"(i8)", std::int32_t{i});
            }),
            kExitFailure);
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes, "       0\r\n");
}

TEST_F(ReportFileTest, FailedCutEndsTheRunBeforeAnythingIsWritten) {
  platform_.AddFile("k.TBL.csv", "old\r\n").truncate_fails = true;
  EXPECT_EQ(FailingRun([&] { io_.CreateReport("k.TBL.csv"); }), kExitFailure);
  ExpectReport(Unit::kReport, "k.TBL.csv", Text(EIO));
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes, "old\r\n");
}

TEST_F(ReportFileTest, ReadOnlyReportRefusesTheFirstStatementAndKeepsItsContent) {
  platform_.AddFile("k.TBL.csv", "old report\r\n").writable = false;
  ReportFile& report = io_.CreateReport("k.TBL.csv");
  EXPECT_EQ(FailingRun([&] { report.Write(u8"(' TITLE')"); }), kExitFailure);
  ExpectReport(Unit::kReport, "k.TBL.csv", "Cannot write to file opened for READ");
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes, "old report\r\n");
}

TEST_F(ReportFileTest, ReportOnAReadOnlyMediumRefusesTheFirstStatement) {
  platform_.AddFile("k.TBL.csv", "old\r\n");
  platform_.RefuseOpen("k.TBL.csv", Access::kReadWrite, PosixError(EROFS));
  ReportFile& report = io_.CreateReport("k.TBL.csv");
  EXPECT_EQ(FailingRun([&] { report.Write(u8"('T')"); }), kExitFailure);
  ExpectReport(Unit::kReport, "k.TBL.csv", "Cannot write to file opened for READ");
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes, "old\r\n");
}

TEST_F(ReportFileTest, FullDiskAtABlockWriteEndsTheRun) {
  platform_.AddFile("k.TBL.csv").write_limit = 100;
  ReportFile& report = io_.CreateReport("k.TBL.csv");
  EXPECT_EQ(FailingRun([&] {
              for (int i = 0; i < 1000; ++i) report.Write(u8"(i8)", std::int32_t{i});
            }),
            kExitFailure);
  // One report only: the close after it does not report again.
  ExpectReport(Unit::kReport, "k.TBL.csv", Text(ENOSPC));
}

TEST_F(ReportFileTest, FullDiskAtTheFinalFlushEndsTheRun) {
  for (int status : {kExitNormal, kExitInputError}) {
    SCOPED_TRACE(status);
    FakePlatform platform;
    Channels io(platform);
    platform.AddFile("k.TBL.csv").write_limit = 5;
    ReportFile& report = io.CreateReport("k.TBL.csv");
    report.Write(u8"(' TITLE')");
    EXPECT_EQ(io.Finish(status), kExitFailure);
    // Reported where the report is closed, not by a statement.
    ExpectFailureReport(platform.error_output(), Unit::kReport, "k.TBL.csv", Text(ENOSPC));
    EXPECT_EQ(platform.open_handles(), 0);
  }
}

TEST_F(ReportFileTest, AFullBlockIsWrittenAsSoonAsItIsFull) {
  platform_.AddFile("k.TBL.csv").write_limit = 8191;
  ReportFile& report = io_.CreateReport("k.TBL.csv");
  // 1024 lines of 6 bytes and CR LF fill the block exactly with the last one.
  for (int i = 1; i < 1024; ++i) report.Write(u8"(i6)", std::int32_t{i});
  EXPECT_TRUE(platform_.file("k.TBL.csv").bytes.empty());
  EXPECT_EQ(FailingRun([&] { report.Write(u8"(i6)", std::int32_t{1024}); }), kExitFailure);
  ExpectReport(Unit::kReport, "k.TBL.csv", Text(ENOSPC));
}

TEST_F(ReportFileTest, FailedCloseOfTheReportEndsTheRun) {
  platform_.AddFile("k.TBL.csv").close_error = PosixError(EIO);
  ReportFile& report = io_.CreateReport("k.TBL.csv");
  report.Write(u8"(' TITLE')");
  EXPECT_EQ(io_.Finish(kExitNormal), kExitFailure);
  ExpectFailureReport(platform_.error_output(), Unit::kReport, "k.TBL.csv", Text(EIO));
  EXPECT_EQ(platform_.open_handles(), 0);
}

}  // namespace
}  // namespace tw::testing
