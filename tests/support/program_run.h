// The built program run as a child process (POSIX), for tests in which
// what the operating system does matters: its standard streams set up as
// the test asks, standard input scripted, and what it leaves collected.
#ifndef TALLYWEAVE_TESTS_SUPPORT_PROGRAM_RUN_H_
#define TALLYWEAVE_TESTS_SUPPORT_PROGRAM_RUN_H_

#include <filesystem>
#include <string>

namespace tw::testing {

enum class Output {
  kFile,        // standard output goes to a file the test reads
  kClosed,      // descriptor 1 is closed
  kBrokenPipe,  // a pipe whose reading end is already closed
};

// How the program's standard streams are set up.
struct Streams {
  Output output = Output::kFile;
  bool close_input = false;
  bool close_error = false;
  // The answers go through a pipe, and the last one, the Return of the
  // closing prompt, is held back until the program waits for it; its peak
  // memory is read then. The peak (VmHWM) starts afresh when the program
  // is executed, so it holds nothing of the test's own memory, as a
  // child's ru_maxrss would.
  bool measure_peak = false;
};

struct ProgramRun {
  bool exited = false;  // false when a signal ended it
  int status = -1;
  int signal = 0;
  std::string console;
  std::string error;
  long peak_memory_kb = 0;  // with measure_peak; -1 when the prompt never came
};

// Runs `program` in `run_directory` with `answers` on standard input and
// SIGPIPE at its default, so that only the program's own handling can keep
// a broken pipe from killing it. The files behind its streams are kept in
// `stream_directory`, which must not be the run directory. Throws when the
// child cannot be set up or waited for.
ProgramRun RunProgram(const std::string& program, const std::filesystem::path& stream_directory,
                      const std::filesystem::path& run_directory, const std::string& answers,
                      Streams streams = {});

}  // namespace tw::testing

#endif  // TALLYWEAVE_TESTS_SUPPORT_PROGRAM_RUN_H_
