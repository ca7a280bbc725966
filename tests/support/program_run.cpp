/*
 * Runs a program in a forked child with redirected streams and collects how it ended and what it
 * wrote. Console and error text go through files in the stream directory, which are read in full
 * only after the child has been waited for. To measure peak memory, the parent feeds the answers
 * through a pipe and polls the console file for the closing prompt before it sends the last byte.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "support/sjis.h"

namespace tw::testing {
namespace {

namespace fs = std::filesystem;

// Takes its error code from errno, so call it straight after the call that failed.
[[noreturn]] void Fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// A file that cannot be opened reads as empty, so polling before the child has made its console
// file simply finds no prompt.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(int fd, const std::string& bytes) {
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    Fail("write to the child's input");
  }
}

// Waits until the console shows the closing prompt, then reads the
// program's peak resident memory; -1 when the prompt never comes.
long PeakAtClosingPrompt(pid_t child, const std::string& console_path) {
  const std::string prompt = Sjis("よければリターンしてください");
  // 1200 tries with pauses of 0.1 s give the program about two minutes.
  for (int tries = 0; tries < 1200; ++tries) {
    // Zeroed so that si_pid stays 0 when WNOHANG finds a child that is still running.
    siginfo_t info{};
    // Ended before the prompt: left to be waited for by the caller.
    if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == child) {
      return -1;
    }
    if (ReadAll(console_path).find(prompt) != std::string::npos) {
      std::ifstream status("/proc/" + std::to_string(child) + "/status");
      std::string line;
      while (std::getline(status, line)) {
        // The label is 6 characters long; atol skips the blanks after it and stops at the unit, so
        // "VmHWM:  1234 kB" gives 1234.
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
      }
      return -1;
    }
    ::usleep(100000);
  }
  return -1;
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const fs::path& stream_directory,
                      const fs::path& run_directory, const std::string& answers, Streams streams) {
  const std::string run_dir = run_directory.string();
  const std::string input_path = (stream_directory / "answers").string();
  const std::string console_path = (stream_directory / "console").string();
  const std::string error_path = (stream_directory / "stderr").string();
  std::ofstream(input_path, std::ios::binary) << answers;
  // Gone before the child starts, so that nothing of an earlier run's
  // console can be taken for this one's.
  fs::remove(console_path);

  int output_pipe[2] = {-1, -1};
  if (streams.output == Output::kBrokenPipe) {
    if (::pipe(output_pipe) != 0) Fail("pipe");
    ::close(output_pipe[0]);  // nobody will ever read
  }
  int input_pipe[2] = {-1, -1};
  if (streams.measure_peak && ::pipe(input_pipe) != 0) Fail("pipe");
  const pid_t child = ::fork();
  if (child < 0) Fail("fork");
  if (child == 0) {
    const int input = streams.measure_peak ? input_pipe[0] : ::open(input_path.c_str(), O_RDONLY);
    // The stream files are opened before chdir, so relative paths to them still start from the
    // caller's directory; a relative program path is looked up from the run directory.
    const int console = ::open(console_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int error = ::open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Failed set-up ends the child with 126 and a failed exec with 127, so the caller sees these
    // as exit statuses, not exceptions. _exit keeps the child from flushing stream buffers copied
    // from the parent.
    if (input < 0 || console < 0 || error < 0 || ::chdir(run_dir.c_str()) != 0) ::_exit(126);
    ::dup2(input, STDIN_FILENO);
    ::dup2(error, STDERR_FILENO);
    if (streams.output == Output::kFile) ::dup2(console, STDOUT_FILENO);
    if (streams.output == Output::kBrokenPipe) ::dup2(output_pipe[1], STDOUT_FILENO);
    if (streams.output == Output::kClosed) ::close(STDOUT_FILENO);
    if (streams.close_input) ::close(STDIN_FILENO);
    if (streams.close_error) ::close(STDERR_FILENO);
    // The child must not keep the writing end of its own input pipe, or it would never see the end
    // of its input.
    for (int fd : {input, console, error, output_pipe[1], input_pipe[1]}) {
      if (fd > STDERR_FILENO) ::close(fd);
    }
    ::signal(SIGPIPE, SIG_DFL);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (output_pipe[1] >= 0) ::close(output_pipe[1]);
  ProgramRun run;
  if (streams.measure_peak) {
    ::signal(SIGPIPE, SIG_IGN);  // the program may be gone before its last answer
    ::close(input_pipe[0]);
    // With answers "2\n\n" this sends "2\n" and holds back the final "\n".
    WriteAll(input_pipe[1], answers.substr(0, answers.size() - 1));
    run.peak_memory_kb = PeakAtClosingPrompt(child, console_path);
    WriteAll(input_pipe[1], "\n");
    ::close(input_pipe[1]);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) Fail("waitpid");
  run.exited = WIFEXITED(status);
  // A child killed by SIGPIPE gives exited false, status -1 and signal SIGPIPE.
  run.status = run.exited ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.console = ReadAll(console_path);
  run.error = ReadAll(error_path);
  return run;
}

}  // namespace tw::testing
