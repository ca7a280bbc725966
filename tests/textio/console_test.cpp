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
  // Longer than both one 80-byte request and the name buffer, so this answer takes a second
  // request and leaves a tail to drop.
  const std::string long_answer(130, 'x');
  platform_.SetConsoleInput("kokugo.csv\r\n" + long_answer + "\nsansu.csv\n");
  io_.console().ReadAnswer(answer_);
  EXPECT_EQ(Trimmed(answer_), "kokugo.csv");
  // The fixture zeroes answer_, so a blank in its last byte shows that a short answer is padded
  // through to the end.
  EXPECT_EQ(answer_.back(), ' ');
  io_.console().ReadAnswer(answer_);
  EXPECT_EQ(View(answer_), long_answer.substr(0, kFileNameLength));
  io_.console().ReadAnswer(answer_);  // the rest of the long answer was dropped
  EXPECT_EQ(Trimmed(answer_), "sansu.csv");
  EXPECT_EQ(platform_.largest_console_request(), 80u);
}

TEST_F(ConsoleTest, ConsoleErrorBeforeAnAnswerCountsAsItsEnd) {
  platform_.SetConsoleInput("a.csv\n");
  // The error comes before any byte is stored, so the report gives end of file as the reason
  // instead of the EIO text.
  platform_.FailConsoleAfter(0);
  EXPECT_EQ(FailingRun([&] { io_.console().ReadAnswer(answer_); }), kExitFailure);
  ExpectReport(Unit::kConsoleIn, "stdin", "End of file");
}

TEST_F(ConsoleTest, ConsoleErrorWhileDroppingALongAnswerIsReported) {
  platform_.SetConsoleInput(std::string(200, 'x') + "\n");
  // 150 bytes lie past the name buffer but short of the line feed at 200, so the error strikes in
  // the dropping phase, where it keeps its own reason.
  platform_.FailConsoleAfter(150);
  EXPECT_EQ(FailingRun([&] { io_.console().ReadAnswer(answer_); }), kExitFailure);
  ExpectReport(Unit::kConsoleIn, "stdin", Text(EIO));
}

TEST_F(ConsoleTest, WaitForReturnNeedsALineFeed) {
  platform_.SetConsoleInput("anything\r\ntyped");
  io_.console().WaitForReturn();
  // The first wait used up everything through the CR LF; "typed" has no line feed after it, so
  // this wait runs into the end of input.
  EXPECT_EQ(FailingRun([&] { io_.console().WaitForReturn(); }), kExitFailure);
  ExpectReport(Unit::kConsoleIn, "stdin", "End of file");
}

TEST_F(ConsoleTest, ConsoleErrorDuringWaitForReturnIsReported) {
  platform_.SetConsoleInput("typed\n");
  // Only "typ" arrives before the error. A wait reports the EIO text here, while a failing first
  // read of an answer is reported as end of file.
  platform_.FailConsoleAfter(3);
  EXPECT_EQ(FailingRun([&] { io_.console().WaitForReturn(); }), kExitFailure);
  ExpectReport(Unit::kConsoleIn, "stdin", Text(EIO));
}

// Statements: each reaches the console whole; an open line is continued by
// the next one.
TEST_F(ConsoleTest, PromptIsHandedOverAtOnceAndLeftOpen) {
  // The slash ends the still empty first line, giving the leading CR LF; the $ holds back the one
  // that would follow the prompt.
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
  // The output is x, one blank from 1x, then 7 right-aligned in two columns, which makes two
  // blanks before the 7.
  io_.console().Write(u8"(a,1x,i2)", std::string_view("x"), std::int32_t{7});
  EXPECT_EQ(platform_.console_output(), " name: x  7\r\n");
}

TEST_F(ConsoleTest, RunEndsWithoutEndingAnOpenLine) {
  io_.console().Write(u8"(///5x,'ok',$)");
  EXPECT_EQ(io_.Finish(kExitNormal), kExitNormal);
  EXPECT_EQ(platform_.console_output(), "\r\n\r\n\r\n     ok");
}

// Table bytes reach the console as text: every byte a terminal would take
// for a control becomes '?', as code page 932 tells bytes of a character
// from bytes that stand alone.
TEST(ShowTableBytesTest, ControlsBecomeQuestionMarksCharactersStay) {
  struct Case {
    const char* label;
    std::string bytes;
    std::string shown;
  };
  // A lead byte stays only when a valid trail byte follows: 9B before "1" becomes '?', but 9B 9B
  // is a pair and stays. Pairs are judged by byte range alone, so 85 40 stays although it names no
  // character.
  const Case cases[] = {
      {"ASCII and TAB", "7 a\tb", "7 a\tb"},
      {"C0 controls and DEL", "\x1b]0;X\x07\x7f\r\n", "?]0;X????"},
      {"CSI as one byte before ASCII",
       "7 \x9b"
       "1;31mRED",
       "7 ?1;31mRED"},
      {"C1 bytes that lead nothing", "\x80 \x9b \x9f", "? ? ?"},
      {"a lead byte at the end", "ab\x89", "ab?"},
      {"a lead byte before a line end", "\x89\r", "??"},
      {"kanji with C1 lead and trail bytes", "\x8e\x52\x81\x80\x9b\x9b",
       "\x8e\x52\x81\x80\x9b\x9b"},
      {"a pair that names no character", "\x85\x40", "\x85\x40"},
      {"half-width katakana and other high bytes", "\xb1\xa0\xe0\xfd", "\xb1\xa0\xe0\xfd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Two bytes of room beyond the input, prefilled with x, reveal whether the unused tail is
    // really overwritten with blanks.
    std::string shown(c.bytes.size() + 2, 'x');
    ShowTableBytes(c.bytes, shown);
    EXPECT_EQ(shown, c.shown + "  ");  // the rest is blank
  }
}

}  // namespace
}  // namespace tw::testing
