// The built program against hostile inputs and surroundings, in a
// directory of its own: huge tables, bytes of every value, a directory or a
// device where a file is expected, and standard streams that are closed or
// lead nowhere. What the operating system does matters here, so the real
// program runs as a child process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/expected_blocks.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/text.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

using ::tw::testing::Contains;
using ::tw::testing::Output;
using ::tw::testing::ProgramRun;

// The program runs in the directory "run" of a scratch directory, which
// also keeps the files behind its standard streams.
class HostileInputTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(scratch_.path() / "run"); }

  fs::path PathOf(const std::string& name) const { return scratch_.path() / "run" / name; }

  void MakeFile(const std::string& name, const std::string& bytes) {
    scratch_.MakeFile("run/" + name, bytes);
  }

  std::string Contents(const std::string& name) const { return scratch_.Contents("run/" + name); }

  // Runs the program in the run directory with `answers` on standard input.
  ProgramRun RunProgram(const std::string& answers, testing::Streams streams = {}) {
    return ::tw::testing::RunProgram(TW_PROGRAM_PATH, scratch_.path(), scratch_.path() / "run",
                                     answers, streams);
  }

  // Two small tables with one examinee in both.
  void MakeSmallTables() {
    MakeFile("a.csv", "101,Aoki,1A,70\r\n102,Baba,1A,80\r\n");
    MakeFile("b.csv", "201,Aoki,1A,60\r\n");
  }

  // The peak memory of a plain run on the small tables, the yardstick for
  // the runs on huge ones.
  long BaselineMemoryKb() {
    MakeSmallTables();
    const ProgramRun run = RunProgram("a.csv\nb.csv\n\n\n", {.measure_peak = true});
    EXPECT_EQ(run.status, 0);
    EXPECT_GT(run.peak_memory_kb, 0);
    return run.peak_memory_kb;
  }

  testing::ScratchDirectory scratch_{"tw-hostile-"};
};

// How far a huge table may raise the peak memory above the small tables'
// run: well below the size of any of the huge inputs below.
constexpr long kMemorySlackKb = 2048;

// The count line of `letter` in the report, from the start of its line.
std::string CountLine(const std::string& letter, int count) {
  return "\r\n" + testing::ReportCountLine(letter, count);
}

TEST_F(HostileInputTest, MillionPassedOverLinesRunInConstantMemory) {
  const long baseline = BaselineMemoryKb();
  {
    std::ofstream table(PathOf("many.csv"), std::ios::binary);
    // Header lines, empty lines and zero exam numbers, none of them a record.
    for (int i = 0; i < 1000000; ++i)
      table << (i % 3 == 0 ? "No,Name,Code,Score\r\n" : i % 3 == 1 ? "\r\n" : "0,x,y,1\n");
    table << "7,Last,1A,55\r\n";
  }
  const ProgramRun run = RunProgram("many.csv\nb.csv\n\n\n", {.measure_peak = true});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.error, "");
  const std::string report = Contents("many.TBL.csv");
  EXPECT_TRUE(Contains(report, CountLine("A", 1)));
  EXPECT_TRUE(Contains(report, ",Last,1A,      7, 55.00,"));
  EXPECT_LT(run.peak_memory_kb, baseline + kMemorySlackKb);
}

TEST_F(HostileInputTest, TenMegabyteLineIsCutAndTheLinesAfterItAreRead) {
  const long baseline = BaselineMemoryKb();
  // One 10 MB line, its first 80 bytes a record; ended by a lone CR, which
  // ends the skipping of its rest like any line end.
  MakeFile("long.csv",
           "5,Long,1A,1" + std::string(10 * 1024 * 1024, '2') + "\r" + "6,Next,1A,42\r\n");
  const ProgramRun run = RunProgram("long.csv\nb.csv\n\n\n", {.measure_peak = true});
  EXPECT_EQ(run.status, 0);
  const std::string report = Contents("long.TBL.csv");
  EXPECT_TRUE(Contains(report, CountLine("A", 2)));
  // The score of the cut line is the number on its first 80 bytes, which
  // ends at the cut and so is dropped: 0.
  EXPECT_TRUE(Contains(report, ",Long,1A,      5,  0.00,"));
  EXPECT_TRUE(Contains(report, ",Next,1A,      6, 42.00,"));
  EXPECT_LT(run.peak_memory_kb, baseline + kMemorySlackKb);
}

TEST_F(HostileInputTest, ZeroBytesCtrlZAndHighBytesAreDataEverywhere) {
  const std::string nul(1, '\0');
  std::string high;
  for (int byte = 0x80; byte <= 0xFF; ++byte) high += static_cast<char>(byte);
  // Before a number such bytes are skipped, after one they end it; between
  // commas they are names and codes like any others.
  std::string table_a =
      "\x1a\x80"
      "101,N" +
      nul +
      "\x1a\xff,\x1a,\xfe"
      "75\x1a\r\n";
  for (int i = 0; i < 4; ++i) {
    table_a += std::to_string(102 + i) + "," + high.substr(32 * i, 32) + "," + nul +
               "\x9f\x40,"
               "\x1a"
               "5\r\n";
  }
  const std::string table_b = nul + nul +
                              "\x1a\r\n"
                              "201,N" +
                              nul + "\x1a\xff,\x1a,60\r\n";
  // A file name of Shift_JIS bytes and a Ctrl-Z.
  const std::string name_a = "\x8e\x8e\x8c\xb1\x1a.csv";
  MakeFile(name_a, table_a);
  MakeFile("b.csv", table_b);
  const ProgramRun run = RunProgram(name_a + "\nb.csv\n\n\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.error, "");

  const std::string report = Contents("\x8e\x8e\x8c\xb1\x1a.TBL.csv");
  EXPECT_TRUE(Contains(report, CountLine("A", 5)));
  EXPECT_TRUE(Contains(report, CountLine("B", 1)));
  // One examinee in both tables: the key's bytes are matched as they stand.
  EXPECT_TRUE(Contains(report, "   1,N" + nul + "\x1a\xff,\x1a,    101, 75.00,    201, 60.00,"));
  for (int i = 0; i < 4; ++i) {
    // A name of 32 bytes keeps its first 24.
    EXPECT_TRUE(Contains(report, "   " + std::to_string(2 + i) + "," + high.substr(32 * i, 24) +
                                     "," + nul + "\x9f\x40,    " + std::to_string(102 + i) +
                                     ",  5.00,"))
        << i;
  }
}

TEST_F(HostileInputTest, NameWithAZeroByteNamesNoFile) {
  MakeSmallTables();
  // The bytes before the zero byte name a file that exists; the answer does not.
  const ProgramRun run = RunProgram(std::string("a.csv\nb.csv\0x\n\n\n", 16));
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Contains(run.error, "(unit = 1, file = '')\n")) << run.error;
  EXPECT_TRUE(Contains(run.error, std::string("File 'b.csv\0x' does not exist\n", 30)));
}

TEST_F(HostileInputTest, DirectoryNamedAsATableEndsTheRunWithAFailureReport) {
  MakeSmallTables();
  fs::create_directory(PathOf("dir.csv"));
  struct Case {
    const char* answers;
    bool report_created;
  };
  for (const Case& c : {Case{"dir.csv\n", false}, Case{"a.csv\ndir.csv\n", true}}) {
    SCOPED_TRACE(c.answers);
    fs::remove(PathOf("a.TBL.csv"));
    const ProgramRun run = RunProgram(c.answers);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(Contains(run.error, "(unit = 1, file = '')\n")) << run.error;
    EXPECT_TRUE(run.error.ends_with("'dir.csv' is a directory\n")) << run.error;
    EXPECT_EQ(fs::exists(PathOf("a.TBL.csv")), c.report_created);
  }
}

TEST_F(HostileInputTest, ClosedStandardStreamsLeaveTheTablesUntouched) {
  struct Case {
    const char* name;
    const char* answers;
    Output output;
    bool close_input;
    bool close_error;
    bool report_is_directory;
    int status;
  };
  const Case cases[] = {
      // The dialogue has nowhere to go; the run goes on and ends as usual.
      {"standard output closed", "a.csv\nb.csv\n\n\n", Output::kClosed, false, false, false, 0},
      // The failure report has nowhere to go, and comes while table A is
      // open; the status still tells.
      {"standard error closed", "a.csv\n", Output::kFile, false, true, true, 2},
      {"standard input closed", "", Output::kFile, true, false, false, 2},
  };
  MakeSmallTables();
  const ProgramRun reference = RunProgram("a.csv\nb.csv\n\n\n");
  ASSERT_EQ(reference.status, 0);
  const std::string full_report = Contents("a.TBL.csv");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeSmallTables();
    fs::remove(PathOf("a.TBL.csv"));
    if (c.report_is_directory) fs::create_directory(PathOf("a.TBL.csv"));
    const ProgramRun run = RunProgram(
        c.answers,
        {.output = c.output, .close_input = c.close_input, .close_error = c.close_error});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, c.status);
    // No file may take over the number of a closed stream and receive what
    // was meant for that stream.
    EXPECT_EQ(Contents("a.csv"), "101,Aoki,1A,70\r\n102,Baba,1A,80\r\n");
    EXPECT_EQ(Contents("b.csv"), "201,Aoki,1A,60\r\n");
    if (c.status == 0) {
      EXPECT_EQ(Contents("a.TBL.csv").substr(100), full_report.substr(100));  // past the date
    }
  }
}

TEST_F(HostileInputTest, BrokenPipeOnStandardOutputNeitherKillsNorStopsTheRun) {
  MakeSmallTables();
  const ProgramRun reference = RunProgram("a.csv\nb.csv\n\n\n");
  ASSERT_EQ(reference.status, 0);
  const std::string full_report = Contents("a.TBL.csv");
  fs::remove(PathOf("a.TBL.csv"));

  const ProgramRun run = RunProgram("a.csv\nb.csv\n\n\n", {.output = Output::kBrokenPipe});
  EXPECT_TRUE(run.exited) << "ended by signal " << run.signal;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.error, "");  // failed console writes are not reported
  EXPECT_EQ(Contents("a.TBL.csv").substr(100), full_report.substr(100));
}

// The report must be a file: reached through a link, a device would swallow
// its lines (/dev/null) or refuse them (/dev/full). It is refused at the
// open, before anything is written to it.
TEST_F(HostileInputTest, ReportOnADeviceIsRefusedAtTheOpen) {
  MakeSmallTables();
  for (const char* device : {"/dev/null", "/dev/full"}) {
    SCOPED_TRACE(device);
    if (::access(device, W_OK) != 0) continue;
    fs::remove(PathOf("a.TBL.csv"));
    fs::create_symlink(device, PathOf("a.TBL.csv"));
    const ProgramRun run = RunProgram("a.csv\nb.csv\n\n\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(Contains(run.error, "(unit = 2, file = '')\n")) << run.error;
    EXPECT_TRUE(run.error.ends_with(": 'a.TBL.csv' is not a regular file\n")) << run.error;
    EXPECT_TRUE(run.console.ends_with(" a.TBL.csv\r\n")) << run.console;
  }
}

TEST_F(HostileInputTest, ReadErrorInATableEndsTheRunWithAFailureReportForUnit1) {
  // Asked of the machine, not of the program under test.
  if (::access("/proc/self/mem", R_OK) != 0) {
    GTEST_SKIP() << "outside the project: this system has no /proc/self/mem";
  }
  MakeSmallTables();
  const ProgramRun run = RunProgram("a.csv\n/proc/self/mem\n\n\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Contains(run.error, "(unit = 1, file = '/proc/self/mem')\n")) << run.error;
  EXPECT_TRUE(run.error.ends_with(std::string(": ") + std::strerror(EIO) + "\n")) << run.error;
  // Everything before the failing table, in complete lines.
  const std::string report = Contents("a.TBL.csv");
  EXPECT_TRUE(report.ends_with("/proc/self/mem" + std::string(16, ' ') + "\r\n")) << report;
  EXPECT_TRUE(Contains(report, CountLine("A", 2)));
}

}  // namespace
}  // namespace tw
