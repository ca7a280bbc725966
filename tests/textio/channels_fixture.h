// What the tests of the channels share: a run's channels on the in-memory
// platform, a way to run a step that must end the run by a failure report,
// and a check of that report's two lines.
#ifndef TALLYWEAVE_TESTS_TEXTIO_CHANNELS_FIXTURE_H_
#define TALLYWEAVE_TESTS_TEXTIO_CHANNELS_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>
#include <string>

#include "support/fake_platform.h"
#include "textio/bytes.h"
#include "textio/channels.h"

namespace tw::testing {

// The platform's text for an error code.
inline std::string Text(int code) { return std::strerror(code); }

template <class Buffer>
std::string Trimmed(const Buffer& buffer) {
  return std::string(TrimTrailingBlanks(View(buffer)));
}

// Runs `step`, which must end the run by a failure report; returns the exit
// status of the run once every unit is closed.
inline int RunUntilFailure(Channels& io, const std::function<void()>& step) {
  try {
    step();
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitFailure);
    return io.Finish(end.status);
  }
  ADD_FAILURE() << "the run went on";
  return -1;
}

// The two lines on standard error: the position line, naming a source file
// and a line in it (which ones is the program's choice), the unit and the
// unit's file, and the reason.
inline void ExpectFailureReport(const std::string& output, Unit unit, const std::string& name,
                                const std::string& reason) {
  static const std::regex kReport(
      R"(At line [1-9][0-9]* of file \S+ \(unit = (\d+), file = '(.*)'\)\n[^\n:]+: ([^\n]*)\n)");
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(output, parts, kReport)) << output;
  EXPECT_EQ(parts[1], std::to_string(static_cast<int>(unit)));
  EXPECT_EQ(parts[2], name);
  EXPECT_EQ(parts[3], reason);
}

class ChannelsFixture : public ::testing::Test {
 protected:
  int FailingRun(const std::function<void()>& step) { return RunUntilFailure(io_, step); }

  void ExpectReport(Unit unit, const std::string& name, const std::string& reason) {
    ExpectFailureReport(platform_.error_output(), unit, name, reason);
  }

  FakePlatform platform_;
  Channels io_{platform_};
  FileNameBuffer answer_{};
  LineBuffer line_{};
};

}  // namespace tw::testing

#endif  // TALLYWEAVE_TESTS_TEXTIO_CHANNELS_FIXTURE_H_
