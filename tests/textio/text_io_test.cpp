/*
 * Drives TextIo against a fake platform and checks what a user would see: buffers read, bytes in
 * files, standard error and the exit status. A test sets up files, console input and faults on the
 * FakePlatform, then calls TextIo, which works on that same platform. A failure travels as a
 * RunEnd exception: RunUntilFailure catches it and passes its status to Finish, which closes the
 * units, and ExpectFailureReport then matches the text left on standard error. Report lines may
 * sit in memory until a block fills, a console read comes or Finish runs, so the moment at which a
 * test looks at the file matters.
 */
#include "textio/text_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <regex>
#include <string>

#include "support/fake_platform.h"
#include "textio/bytes.h"

namespace tw {
namespace {

using ::tw::testing::FakePlatform;
using ::tw::testing::PosixError;

// Expected reasons come from strerror, the system's own wording, so the tests do not fix a text
// that differs between systems.
std::string Text(int code) { return std::strerror(code); }

// The buffers have a fixed length and are filled up with blanks, so a comparison with a short text
// has to cut them first. Leading blanks stay, and the result is a copy that outlives the next read
// into the buffer.
template <class Buffer>
std::string Trimmed(const Buffer& buffer) {
  return std::string(TrimTrailingBlanks(View(buffer)));
}

// Runs `step`, which must end the run by a failure report; returns the exit
// status of the run once every unit is closed.
int RunUntilFailure(TextIo& io, const std::function<void()>& step) {
  // Finish is called in the handler alone, after the step has thrown. An exception of another type
  // is not caught here and fails the test through the framework.
  try {
    step();
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitFailure);
    return io.Finish(end.status);
  }
  ADD_FAILURE() << "the run went on";
  // Reached when the step returned normally. Finish has not been called then, so the units are
  // still as the step left them.
  return -1;
}

// The two lines on standard error: the position line, naming a source file
// and a line in it (which ones is the program's choice), the unit and the
// unit's file, and the reason.
void ExpectFailureReport(const std::string& output, Unit unit, const std::string& name,
                         const std::string& reason) {
  // Built once, as compiling a regex is slow. The groups are unit number, file name and reason;
  // the text before the first colon of the second line is matched but not compared. The name may
  // be empty, as it is when an open fails.
  static const std::regex kReport(
      R"(At line [1-9][0-9]* of file \S+ \(unit = (\d+), file = '(.*)'\)\n[^\n:]+: ([^\n]*)\n)");
  std::smatch parts;
  // regex_match has to cover the whole output, so a second report after the first fails here.
  // ASSERT leaves only this function, not the calling test, and keeps the groups below from being
  // read without a match.
  ASSERT_TRUE(std::regex_match(output, parts, kReport)) << output;
  // The report shows the unit as a number, which is the value of the enumerator.
  EXPECT_EQ(parts[1], std::to_string(static_cast<int>(unit)));
  EXPECT_EQ(parts[2], name);
  EXPECT_EQ(parts[3], reason);
}

// Holds one platform and one TextIo for a test. Tests that loop over cases build their own pair in
// each pass, because the fixture is made anew per test and not per pass, and an ended run or its
// error output would carry over into the next case.
class TextIoTest : public ::testing::Test {
 protected:
  int FailingRun(const std::function<void()>& step) { return RunUntilFailure(io_, step); }

  void ExpectReport(Unit unit, const std::string& name, const std::string& reason) {
    ExpectFailureReport(platform_.error_output(), unit, name, reason);
  }

  // Must stay declared before io_, which is built on it: members are constructed in this order and
  // destroyed in reverse. Tests go on changing the platform after io_ exists, and io_ sees those
  // changes.
  FakePlatform platform_;
  TextIo io_{platform_};
  FileNameBuffer answer_{};
  LineBuffer line_{};
};

// --- Console input ---------------------------------------------------------

TEST_F(TextIoTest, AnswersAreReadIntoTheFileNameBufferIn80ByteRequests) {
  // 130 characters are more than one 80 byte request brings and more than the name buffer keeps,
  // so the read has to go on to the line feed and drop the surplus.
  const std::string long_answer(130, 'x');
  platform_.SetConsoleInput("kokugo.csv\r\n" + long_answer + "\nsansu.csv\n");
  io_.ReadAnswer(answer_);
  EXPECT_EQ(Trimmed(answer_), "kokugo.csv");
  // Blanks reach the last byte of the buffer, so a short answer leaves nothing of an earlier one
  // behind it.
  EXPECT_EQ(answer_.back(), ' ');
  io_.ReadAnswer(answer_);
  EXPECT_EQ(View(answer_), long_answer.substr(0, kFileNameLength));
  io_.ReadAnswer(answer_);  // the rest of the long answer was dropped
  EXPECT_EQ(Trimmed(answer_), "sansu.csv");
  // The long answer takes 131 bytes with its line feed, yet no single request asks for more than
  // 80.
  EXPECT_EQ(platform_.largest_console_request(), 80u);
}

// A failure on the console must not cost the report: its lines are complete on disk after Finish,
// although the run ends with a failure status.
TEST_F(TextIoTest, EndOfConsoleInputEndsTheRunKeepingTheReport) {
  platform_.SetConsoleInput("a.csv\n");
  io_.CreateReport("a.TBL.csv");
  io_.Write(Unit::kReport, u8"('title')");
  io_.Write(Unit::kReport, u8"('line',i3)", std::int32_t{2});
  // Uses up the one line of input, so that the next read meets the end.
  io_.ReadAnswer(answer_);
  EXPECT_EQ(FailingRun([&] { io_.ReadAnswer(answer_); }), kExitFailure);
  ExpectReport(Unit::kConsoleIn, "stdin", "End of file");
  // The i3 field sets 2 right-aligned in three columns, which gives 'line', two blanks and the
  // digit.
  EXPECT_EQ(platform_.file("a.TBL.csv").bytes, "title\r\nline  2\r\n");
}

// With the fault at byte 0 nothing of the answer has arrived. The report then says end of file and
// not the system's error, unlike a fault later in the line.
TEST_F(TextIoTest, ConsoleErrorBeforeAnAnswerCountsAsItsEnd) {
  platform_.SetConsoleInput("a.csv\n");
  platform_.FailConsoleAfter(0);
  EXPECT_EQ(FailingRun([&] { io_.ReadAnswer(answer_); }), kExitFailure);
  ExpectReport(Unit::kConsoleIn, "stdin", "End of file");
}

// The fault at byte 150 of 200 lies behind the part that the buffer keeps. The answer is already
// full by then, but the error still ends the run instead of passing for the end of the line.
TEST_F(TextIoTest, ConsoleErrorWhileDroppingALongAnswerIsReported) {
  platform_.SetConsoleInput(std::string(200, 'x') + "\n");
  platform_.FailConsoleAfter(150);
  EXPECT_EQ(FailingRun([&] { io_.ReadAnswer(answer_); }), kExitFailure);
  ExpectReport(Unit::kConsoleIn, "stdin", Text(EIO));
}

// The first wait takes 'anything' up to its line feed and no further. The second finds 'typed'
// with no line feed after it, and the end of input does not count as Return.
TEST_F(TextIoTest, WaitForReturnNeedsALineFeed) {
  platform_.SetConsoleInput("anything\r\ntyped");
  io_.WaitForReturn();
  EXPECT_EQ(FailingRun([&] { io_.WaitForReturn(); }), kExitFailure);
  ExpectReport(Unit::kConsoleIn, "stdin", "End of file");
}

// Three bytes arrive before the fault, so this is reported as the system's error; compare the
// fault before the first byte of an answer.
TEST_F(TextIoTest, ConsoleErrorDuringWaitForReturnIsReported) {
  platform_.SetConsoleInput("typed\n");
  platform_.FailConsoleAfter(3);
  EXPECT_EQ(FailingRun([&] { io_.WaitForReturn(); }), kExitFailure);
  ExpectReport(Unit::kConsoleIn, "stdin", Text(EIO));
}

// --- Input tables ----------------------------------------------------------

TEST_F(TextIoTest, TableIsReadLineByLineToItsEnd) {
  // The last line has no line end. It must still be returned as a line, and the end is told only
  // by the read after it.
  platform_.AddFile("a.csv", "no,name\r\n1,x,y,2\r\nlast");
  io_.OpenTable("a.csv   ");  // trailing blanks are not part of the name
  ASSERT_TRUE(io_.ReadTableLine(line_));
  EXPECT_EQ(Trimmed(line_), "no,name");
  ASSERT_TRUE(io_.ReadTableLine(line_));
  EXPECT_EQ(Trimmed(line_), "1,x,y,2");
  ASSERT_TRUE(io_.ReadTableLine(line_));
  EXPECT_EQ(Trimmed(line_), "last");
  EXPECT_FALSE(io_.ReadTableLine(line_));
  // The file is far shorter than this: input is asked for in blocks of 8192 bytes, not by line.
  EXPECT_EQ(platform_.largest_file_request(), 8192u);
}

TEST_F(TextIoTest, ReopenedTableStartsAfreshWithNothingReadAheadLeft) {
  // The first block read takes in a2 as well. If closing or opening did not discard it, the read
  // after b.csv is opened would return a2 instead of b1.
  platform_.AddFile("a.csv", "a1\na2\n");
  platform_.AddFile("b.csv", "b1\n");
  io_.OpenTable("a.csv");
  ASSERT_TRUE(io_.ReadTableLine(line_));
  io_.CloseTable();
  io_.CloseTable();  // closing a closed unit does nothing
  io_.OpenTable("b.csv");
  ASSERT_TRUE(io_.ReadTableLine(line_));
  EXPECT_EQ(Trimmed(line_), "b1");
  EXPECT_FALSE(io_.ReadTableLine(line_));
}

// A read error is never taken for the end of the table.
TEST_F(TextIoTest, ReadErrorOnATableEndsTheRun) {
  // The file has 4 bytes for the first line, 100 for the long one at offsets 4 to 103, and a line
  // feed at 104: 105 in all. An error at 50 is thus 46 characters into the long line, one at 90 is
  // 86 characters in, and one at 105 stands where the end of the file would be.
  const std::string long_line(100, 'x');
  // In the first line, in a long line's stored part, in its skipped part, at
  // the very end.
  for (std::size_t error_at : {2, 50, 90, 105}) {
    SCOPED_TRACE(error_at);
    FakePlatform platform;
    TextIo io(platform);
    platform.AddFile("t.csv", "1,a\n" + long_line + "\n").read_error_at = error_at;
    io.OpenTable("t.csv");
    // The limit of 5 stops the loop should the error be missed and lines keep coming, so the test
    // fails instead of hanging.
    int lines = 0;
    EXPECT_EQ(RunUntilFailure(io,
                              [&] {
                                while (io.ReadTableLine(line_) && lines < 5) ++lines;
                              }),
              kExitFailure);
    ExpectFailureReport(platform.error_output(), Unit::kTable, "t.csv", Text(EIO));
  }
}

// --- Opening files ---------------------------------------------------------

TEST_F(TextIoTest, OpenRefusalsNameTheUnitAndGiveTheReason) {
  struct Case {
    bool report;
    std::string name;
    std::string reason;
  };
  // Trailing blanks are cut before the name is looked up and shown, leading ones are not: ' a.csv'
  // is missing although a.csv exists. EMFILE has no wording with the file name in it and is
  // reported by the system's text.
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
    TextIo io(platform);
    EXPECT_EQ(
        RunUntilFailure(io, [&] { c.report ? io.CreateReport(c.name) : io.OpenTable(c.name); }),
        kExitFailure);
    // The unit has no name while its open fails.
    ExpectFailureReport(platform.error_output(), c.report ? Unit::kReport : Unit::kTable, "",
                        c.reason);
    // A refused open must not leave a handle behind, whichever unit it was for.
    EXPECT_EQ(platform.open_handles(), 0);
  }
}

// With reading and writing both refused no access is left to open with, and the reason names the
// file although the unit's own name is still empty.
TEST_F(TextIoTest, PermissionRefusedOnEveryAccess) {
  FakePlatform::File& file = platform_.AddFile("locked.csv", "x\n");
  file.readable = false;
  file.writable = false;
  EXPECT_EQ(FailingRun([&] { io_.OpenTable("locked.csv"); }), kExitFailure);
  ExpectReport(Unit::kTable, "", "Permission denied trying to open file 'locked.csv'");
}

// A report that cannot be created is refused for the reason that stops it,
// never as a file that does not exist.
TEST_F(TextIoTest, ReportThatCannotBeCreatedIsRefusedForItsReason) {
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
    // Reading is not refused here, but the file does not exist, so an attempt to read it would
    // fail as missing. The expected reason is that of the refused write access.
    platform.RefuseOpen("r.TBL.csv", Access::kReadWrite, PosixError(c.code));
    platform.RefuseOpen("r.TBL.csv", Access::kWrite, PosixError(c.code));
    TextIo io(platform);
    EXPECT_EQ(RunUntilFailure(io, [&] { io.CreateReport("r.TBL.csv"); }), kExitFailure);
    ExpectFailureReport(platform.error_output(), Unit::kReport, "", c.reason);
  }
}

// A table is only ever read, so it is opened for reading and nothing else:
// a file that may not be written opens at once, and one that may not be
// read is refused rather than taken as an empty table.
TEST_F(TextIoTest, TableIsOpenedForReadingOnly) {
  // Opening for both reading and writing would fail on this file. For rw.csv the same is done by
  // refusing the two accesses that include writing, with an error that would be reported if either
  // were tried.
  platform_.AddFile("ro.csv", "1\n").writable = false;
  platform_.AddFile("rw.csv", "2\n");
  platform_.RefuseOpen("rw.csv", Access::kReadWrite, PosixError(EIO));
  platform_.RefuseOpen("rw.csv", Access::kWrite, PosixError(EIO));
  for (const char* name : {"ro.csv", "rw.csv"}) {
    io_.OpenTable(name);
    ASSERT_TRUE(io_.ReadTableLine(line_)) << name;
    io_.CloseTable();
  }

  platform_.AddFile("wo.csv", "3\n").readable = false;
  EXPECT_EQ(FailingRun([&] { io_.OpenTable("wo.csv"); }), kExitFailure);
  ExpectReport(Unit::kTable, "", "Permission denied trying to open file 'wo.csv'");
}

// Write access is not refused, so a further attempt could succeed and hide the fault. EIO has to
// end the open at the first attempt.
TEST_F(TextIoTest, OnlyPermissionAndReadOnlyMediumLeadToAnotherAccess) {
  platform_.RefuseOpen("r.TBL.csv", Access::kReadWrite, PosixError(EIO));
  EXPECT_EQ(FailingRun([&] { io_.CreateReport("r.TBL.csv"); }), kExitFailure);
  ExpectReport(Unit::kReport, "", Text(EIO));
}

// Access for reading and writing together is denied here, so the open has to go on to writing
// alone. The report needs no more than that.
TEST_F(TextIoTest, ReportThatMayNotBeReadOpensForWritingOnly) {
  platform_.AddFile("w.TBL.csv").readable = false;
  io_.CreateReport("w.TBL.csv");
  io_.Write(Unit::kReport, u8"('title')");
  EXPECT_EQ(io_.Finish(kExitNormal), kExitNormal);
  EXPECT_EQ(platform_.file("w.TBL.csv").bytes, "title\r\n");
}

TEST_F(TextIoTest, FileOpenOnTheOtherUnitIsRefused) {
  platform_.AddFile("a.csv", "1\n");
  platform_.Link("a.csv", "alias.csv");
  struct Case {
    bool table_first;
    std::string table;
    std::string report;
  };
  // The cases with alias.csv have two names for one file, so comparing names would let them
  // through; the files themselves must be compared. Without the check a report could overwrite the
  // table being read. The order of the two opens decides which unit is refused.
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
    TextIo io(platform);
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
    // The unit opened second is the one refused, and as its open failed it has no file name.
    ExpectFailureReport(platform.error_output(), c.table_first ? Unit::kReport : Unit::kTable, "",
                        "File already opened in another unit");
    // The refused open and the unit that was open before it are both closed after Finish.
    EXPECT_EQ(platform.open_handles(), 0);
  }
}

// A file whose identity cannot be had might be the one open on the other
// unit: it is refused, never taken for a different file.
TEST_F(TextIoTest, FileWhoseIdentityCannotBeHadIsRefused) {
  struct Case {
    bool table_first;
    // May be either side of the comparison: the file already open or the one about to be opened.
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
    TextIo io(platform);
    EXPECT_EQ(RunUntilFailure(io,
                              [&] {
                                if (c.table_first) io.OpenTable("a.csv");
                                if (!c.table_first) io.CreateReport("a.TBL.csv");
                                // The fault is set between the two opens. The first unit thus
                                // opens normally, and the fault meets the comparison made for the
                                // second.
                                platform.file(c.faulty).identify_error = PosixError(EIO);
                                if (c.table_first) io.CreateReport("a.TBL.csv");
                                if (!c.table_first) io.OpenTable("a.csv");
                              }),
              kExitFailure);
    ExpectFailureReport(platform.error_output(), c.refused, "", Text(EIO));
    EXPECT_EQ(platform.open_handles(), 0);
  }
}

// The report is open, so the table's name is compared with it. A missing file has no identity to
// compare, and that must not be taken for the identity fault above: the reason stays that the file
// does not exist.
TEST_F(TextIoTest, ANameThatLeadsNowhereIsNoOtherUnitsFile) {
  platform_.AddFile("a.csv", "1\n");
  io_.CreateReport("a.TBL.csv");
  EXPECT_EQ(FailingRun([&] { io_.OpenTable("missing.csv"); }), kExitFailure);
  ExpectReport(Unit::kTable, "", "File 'missing.csv' does not exist");
}

// --- The report file -------------------------------------------------------

TEST_F(TextIoTest, MissingReportIsCreatedAndWrittenAtTheEnd) {
  io_.CreateReport("k.TBL.csv");
  // The file is there right after the open, before a line has been written.
  ASSERT_TRUE(platform_.Exists("k.TBL.csv"));
  io_.Write(Unit::kReport, u8"(' TITLE')");
  // 1x gives one blank and 62(1h=) repeats a one-character literal 62 times, so the line is a
  // blank and 62 equals signs.
  io_.Write(Unit::kReport, u8"(1x,62(1h=))");
  EXPECT_EQ(io_.Finish(kExitNormal), kExitNormal);
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes, " TITLE\r\n " + std::string(62, '=') + "\r\n");
  EXPECT_TRUE(platform_.error_output().empty());
}

TEST_F(TextIoTest, ReportIsWrittenInBlocks) {
  io_.CreateReport("k.TBL.csv");
  // Each line has 8 columns and CR LF, 10 bytes, so 1000 lines make 10000. One block of 8192 goes
  // out on the way and the other 1808 bytes wait for Finish; blocks are cut by size and may split
  // a line.
  for (int i = 0; i < 1000; ++i) io_.Write(Unit::kReport, u8"(i8)", std::int32_t{i});
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes.size(), 8192u);
  EXPECT_EQ(io_.Finish(kExitNormal), kExitNormal);
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes.size(), 10000u);
}

// Opening leaves the old report whole. The first statement is written at once, without waiting for
// a full block, and the 20002 old bytes are cut down to it.
TEST_F(TextIoTest, ExistingReportIsCutAfterTheFirstStatement) {
  platform_.AddFile("k.TBL.csv", std::string(20000, 'o') + "\r\n");
  io_.CreateReport("k.TBL.csv");
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes.size(), 20002u);  // unchanged until written
  // The slash ends the line and starts an empty one, so this single statement gives two line ends.
  io_.Write(Unit::kReport, u8"(' TITLE'/)");
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes, " TITLE\r\n\r\n");
  io_.Write(Unit::kReport, u8"('next')");
  EXPECT_EQ(io_.Finish(kExitNormal), kExitNormal);
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes, " TITLE\r\n\r\nnext\r\n");
}

// As the cut belongs to the first statement, a run that writes none leaves the old report
// untouched.
TEST_F(TextIoTest, ExistingReportNotWrittenKeepsItsContent) {
  platform_.AddFile("k.TBL.csv", "old\r\n");
  io_.CreateReport("k.TBL.csv");
  EXPECT_EQ(io_.Finish(kExitNormal), kExitNormal);
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes, "old\r\n");
}

// Creation succeeds and the statement fails, so the unit already has its name in the report.
TEST_F(TextIoTest, FailedCutEndsTheRun) {
  platform_.AddFile("k.TBL.csv", "old\r\n").truncate_fails = true;
  io_.CreateReport("k.TBL.csv");
  EXPECT_EQ(FailingRun([&] { io_.Write(Unit::kReport, u8"('T')"); }), kExitFailure);
  ExpectReport(Unit::kReport, "k.TBL.csv", Text(EIO));
}

// A file that may not be written still opens, for reading, and the refusal comes with the first
// statement. That is why the report carries the file name here, while a failed open shows none.
TEST_F(TextIoTest, ReadOnlyReportRefusesTheFirstStatementAndKeepsItsContent) {
  platform_.AddFile("k.TBL.csv", "old report\r\n").writable = false;
  io_.CreateReport("k.TBL.csv");
  EXPECT_EQ(FailingRun([&] { io_.Write(Unit::kReport, u8"(' TITLE')"); }), kExitFailure);
  ExpectReport(Unit::kReport, "k.TBL.csv", "Cannot write to file opened for READ");
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes, "old report\r\n");
}

TEST_F(TextIoTest, ReportOnAReadOnlyMediumRefusesTheFirstStatement) {
  platform_.AddFile("k.TBL.csv", "old\r\n");
  // Only the combined access is refused, yet the unit ends up opened for reading: a read-only
  // medium does not lead to an attempt at writing alone, as a missing read permission does.
  platform_.RefuseOpen("k.TBL.csv", Access::kReadWrite, PosixError(EROFS));
  io_.CreateReport("k.TBL.csv");
  EXPECT_EQ(FailingRun([&] { io_.Write(Unit::kReport, u8"('T')"); }), kExitFailure);
  ExpectReport(Unit::kReport, "k.TBL.csv", "Cannot write to file opened for READ");
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes, "old\r\n");
}

TEST_F(TextIoTest, FullDiskAtABlockWriteEndsTheRun) {
  platform_.AddFile("k.TBL.csv").write_limit = 100;
  io_.CreateReport("k.TBL.csv");
  EXPECT_EQ(FailingRun([&] {
              // 819 lines of 10 bytes make 8190, so the 820th, with i = 819, fills the block and
              // its write meets the limit of 100. The statement itself fails, long before the loop
              // is over.
              for (int i = 0; i < 1000; ++i) io_.Write(Unit::kReport, u8"(i8)", std::int32_t{i});
            }),
            kExitFailure);
  // One report only: the close after it does not report again.
  ExpectReport(Unit::kReport, "k.TBL.csv", Text(ENOSPC));
}

TEST_F(TextIoTest, FullDiskAtTheFinalFlushEndsTheRun) {
  // Both a normal end and an input error must turn into a failure, since the report is incomplete
  // either way.
  for (int status : {kExitNormal, kExitInputError}) {
    SCOPED_TRACE(status);
    FakePlatform platform;
    TextIo io(platform);
    platform.AddFile("k.TBL.csv").write_limit = 5;
    io.CreateReport("k.TBL.csv");
    // These 8 bytes stay in memory, so the limit of 5 is not met until Finish writes them.
    io.Write(Unit::kReport, u8"(' TITLE')");
    EXPECT_EQ(io.Finish(status), kExitFailure);
    // Reported where the report is closed, not by a statement.
    ExpectFailureReport(platform.error_output(), Unit::kReport, "k.TBL.csv", Text(ENOSPC));
    EXPECT_EQ(platform.open_handles(), 0);
  }
}

TEST_F(TextIoTest, AFullBlockIsWrittenAsSoonAsItIsFull) {
  platform_.AddFile("k.TBL.csv").write_limit = 8191;
  io_.CreateReport("k.TBL.csv");
  // 1024 lines of 6 bytes and CR LF fill the block exactly with the last one.
  for (int i = 1; i < 1024; ++i) io_.Write(Unit::kReport, u8"(i6)", std::int32_t{i});
  // The file existed but was empty, and here the first statement is held back like the others, in
  // contrast to a file with old content.
  EXPECT_TRUE(platform_.file("k.TBL.csv").bytes.empty());
  EXPECT_EQ(FailingRun([&] { io_.Write(Unit::kReport, u8"(i6)", std::int32_t{1024}); }),
            kExitFailure);
  ExpectReport(Unit::kReport, "k.TBL.csv", Text(ENOSPC));
}

// Systems may report a failed write only at the close, so a close error on the report counts as a
// failure of the run. The handle is released all the same.
TEST_F(TextIoTest, FailedCloseOfTheReportEndsTheRun) {
  platform_.AddFile("k.TBL.csv").close_error = PosixError(EIO);
  io_.CreateReport("k.TBL.csv");
  io_.Write(Unit::kReport, u8"(' TITLE')");
  EXPECT_EQ(io_.Finish(kExitNormal), kExitFailure);
  ExpectFailureReport(platform_.error_output(), Unit::kReport, "k.TBL.csv", Text(EIO));
  EXPECT_EQ(platform_.open_handles(), 0);
}

// Nothing was written to a table, so an error at its close is ignored. The unit must be free again
// afterwards, which the second open shows, and Finish meets the same error without changing the
// status.
TEST_F(TextIoTest, FailedCloseOfATableLosesNothing) {
  platform_.AddFile("a.csv", "1\n").close_error = PosixError(EIO);
  io_.OpenTable("a.csv");
  io_.CloseTable();
  io_.OpenTable("a.csv");
  EXPECT_EQ(io_.Finish(kExitNormal), kExitNormal);
  EXPECT_TRUE(platform_.error_output().empty());
}

// --- Whenever the program waits for the user, the report is on disk ---------

TEST_F(TextIoTest, ReportLinesReachTheFileBeforeEveryConsoleRead) {
  // The first line answers ReadAnswer, the empty one WaitForReturn.
  platform_.SetConsoleInput("b.csv\n\n");
  io_.CreateReport("k.TBL.csv");
  io_.Write(Unit::kReport, u8"(' TITLE')");
  io_.ReadAnswer(answer_);
  // Eight bytes are far from a full block, so it is the console read that has brought them to
  // disk.
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes, " TITLE\r\n");
  io_.Write(Unit::kReport, u8"('more')");
  io_.WaitForReturn();
  EXPECT_EQ(platform_.file("k.TBL.csv").bytes, " TITLE\r\nmore\r\n");
}

TEST_F(TextIoTest, ReportWriteFailureBeforeAConsoleReadEndsTheRunUnread) {
  // The two calls that wait for the user, each run against a fresh platform.
  const std::function<void(TextIo&, FileNameBuffer&)> reads[] = {
      [](TextIo& io, FileNameBuffer& answer) { io.ReadAnswer(answer); },
      [](TextIo& io, FileNameBuffer&) { io.WaitForReturn(); },
  };
  for (const auto& read : reads) {
    FakePlatform platform;
    platform.SetConsoleInput("b.csv\n");
    // Three of the eight bytes fit, so the write that precedes the read breaks off after ' TI'.
    platform.AddFile("k.TBL.csv").write_limit = 3;
    TextIo io(platform);
    io.CreateReport("k.TBL.csv");
    io.Write(Unit::kReport, u8"(' TITLE')");
    EXPECT_EQ(RunUntilFailure(io, [&] { read(io, answer_); }), kExitFailure);
    ExpectFailureReport(platform.error_output(), Unit::kReport, "k.TBL.csv", Text(ENOSPC));
    // The run ends before the user is asked for anything, and the input stays unread.
    EXPECT_EQ(platform.console_reads(), 0);
    EXPECT_EQ(platform.file("k.TBL.csv").bytes, " TI");
  }
}

// --- The end of the run ----------------------------------------------------

TEST_F(TextIoTest, FinishClosesEveryUnit) {
  platform_.AddFile("a.csv", "1\n");
  io_.OpenTable("a.csv");
  io_.CreateReport("a.TBL.csv");
  io_.Write(Unit::kReport, u8"('x')");
  // One handle for the table and one for the report, so the zero after Finish means that both were
  // closed.
  EXPECT_EQ(platform_.open_handles(), 2);
  EXPECT_EQ(io_.Finish(kExitNormal), kExitNormal);
  EXPECT_EQ(platform_.open_handles(), 0);
  EXPECT_EQ(platform_.file("a.TBL.csv").bytes, "x\r\n");
}

// EndRun also leaves by throwing RunEnd, but prints nothing, and Finish returns the given status
// unchanged when closing meets no failure.
TEST_F(TextIoTest, EndRunCarriesItsStatusWithoutAReport) {
  try {
    io_.EndRun(kExitInputError);
    ADD_FAILURE() << "the run went on";
  } catch (const RunEnd& end) {
    EXPECT_EQ(io_.Finish(end.status), kExitInputError);
  }
  EXPECT_TRUE(platform_.error_output().empty());
}

TEST_F(TextIoTest, DateTextIsBlankFilledOrAllBlankWhenTooLong) {
  DateBuffer date;
  platform_.SetDateText("03/08/21 14:55:02");
  io_.DateText(date);
  // The text has 17 characters, and 63 blanks fill the buffer to 80.
  EXPECT_EQ(View(date), "03/08/21 14:55:02" + std::string(63, ' '));
  platform_.SetDateText(std::string(80, 'd'));
  io_.DateText(date);
  EXPECT_EQ(View(date), std::string(80, 'd'));
  // One character more than the buffer holds. The result is all blanks, never the first 80
  // characters, so a cut date cannot pass for a whole one.
  platform_.SetDateText(std::string(81, 'd'));
  io_.DateText(date);
  EXPECT_EQ(View(date), std::string(80, ' '));
}

}  // namespace
}  // namespace tw
