// The console: answers and waits for Return, and how their failures end the run.
#include "textio/console.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "channels_fixture.h"

namespace tw::testing {
namespace {

class ConsoleTest : public ChannelsFixture {};

TEST_F(ConsoleTest, AnswersAreReadIntoTheFileNameBufferIn80ByteRequests) {
  const std::string long_answer(130, 'x');
  platform_.SetConsoleInput("kokugo.csv\r\n" + long_answer + "\nsansu.csv\n");
  io_.console().ReadAnswer(answer_);
  EXPECT_EQ(Trimmed(answer_), "kokugo.csv");
  EXPECT_EQ(answer_.back(), ' ');
  io_.console().ReadAnswer(answer_);
  EXPECT_EQ(View(answer_), long_answer.substr(0, kFileNameLength));
  io_.console().ReadAnswer(answer_);  // the rest of the long answer was dropped
  EXPECT_EQ(Trimmed(answer_), "sansu.csv");
  EXPECT_EQ(platform_.largest_console_request(), 80u);
}

TEST_F(ConsoleTest, ConsoleErrorBeforeAnAnswerCountsAsItsEnd) {
  platform_.SetConsoleInput("a.csv\n");
  platform_.FailConsoleAfter(0);
  EXPECT_EQ(FailingRun([&] { io_.console().ReadAnswer(answer_); }), kExitFailure);
  ExpectReport(Unit::kConsoleIn, "stdin", "End of file");
}

TEST_F(ConsoleTest, ConsoleErrorWhileDroppingALongAnswerIsReported) {
  platform_.SetConsoleInput(std::string(200, 'x') + "\n");
  platform_.FailConsoleAfter(150);
  EXPECT_EQ(FailingRun([&] { io_.console().ReadAnswer(answer_); }), kExitFailure);
  ExpectReport(Unit::kConsoleIn, "stdin", Text(EIO));
}

TEST_F(ConsoleTest, WaitForReturnNeedsALineFeed) {
  platform_.SetConsoleInput("anything\r\ntyped");
  io_.console().WaitForReturn();
  EXPECT_EQ(FailingRun([&] { io_.console().WaitForReturn(); }), kExitFailure);
  ExpectReport(Unit::kConsoleIn, "stdin", "End of file");
}

TEST_F(ConsoleTest, ConsoleErrorDuringWaitForReturnIsReported) {
  platform_.SetConsoleInput("typed\n");
  platform_.FailConsoleAfter(3);
  EXPECT_EQ(FailingRun([&] { io_.console().WaitForReturn(); }), kExitFailure);
  ExpectReport(Unit::kConsoleIn, "stdin", Text(EIO));
}

// Statements: each reaches the console whole; an open line is continued by
// the next one.
TEST_F(ConsoleTest, PromptIsHandedOverAtOnceAndLeftOpen) {
  io_.console().Write(u8"(/' name: ',$)");
  EXPECT_EQ(platform_.console_output(), "\r\n name: ");
}

TEST_F(ConsoleTest, SlashAfterAPromptEndsItsLineWithoutAnEmptyLine) {
  io_.console().Write(u8"(' name: ',$)");
  io_.console().Write(u8"(/'next')");
  EXPECT_EQ(platform_.console_output(), " name: \r\nnext\r\n");
}

TEST_F(ConsoleTest, StatementWithoutSlashContinuesThePromptLine) {
  io_.console().Write(u8"(' name: ',$)");
  io_.console().Write(u8"(a,1x,i2)", std::string_view("x"), std::int32_t{7});
  EXPECT_EQ(platform_.console_output(), " name: x  7\r\n");
}

TEST_F(ConsoleTest, RunEndsWithoutEndingAnOpenLine) {
  io_.console().Write(u8"(///5x,'ok',$)");
  EXPECT_EQ(io_.Finish(kExitNormal), kExitNormal);
  EXPECT_EQ(platform_.console_output(), "\r\n\r\n\r\n     ok");
}

}  // namespace
}  // namespace tw::testing
