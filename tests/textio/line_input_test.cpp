#include "textio/line_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace tw {
namespace {

using ::tw::testing::PosixError;

// Bytes handed out in requests of whatever size the reader asks for, with
// an optional read error once a given offset is reached.
class ScriptedSource : public ByteSource {
 public:
  explicit ScriptedSource(std::string bytes, std::optional<std::size_t> error_at = {})
      : bytes_(std::move(bytes)), error_at_(error_at) {}

  IoResult Fill(std::span<char> buffer) override {
    const std::size_t end = error_at_ ? std::min(*error_at_, bytes_.size()) : bytes_.size();
    if (position_ >= end) return error_at_ ? IoResult{0, PosixError(EIO)} : IoResult{};
    const std::size_t count = std::min(buffer.size(), end - position_);
    bytes_.copy(buffer.data(), count, position_);
    position_ += count;
    return {count, {}};
  }

 private:
  std::string bytes_;
  std::optional<std::size_t> error_at_;
  std::size_t position_ = 0;
};

constexpr std::string_view kEof = "<EOF>";
constexpr std::string_view kFailure = "<FAILURE>";

// Every line of `input` read into buffers of `size` bytes through a
// read-ahead of `storage` bytes, trailing blanks removed, up to the end.
std::vector<std::string> ReadAll(const std::string& input, std::size_t size, std::size_t storage,
                                 std::optional<std::size_t> error_at = {}) {
  std::vector<char> ahead(storage);
  LineReader reader(ahead);
  ScriptedSource source(input, error_at);
  std::vector<std::string> lines;
  std::string buffer(size, '?');
  for (int guard = 0; guard < 100; ++guard) {
    const LineRead read = reader.ReadLine(source, buffer);
    if (read.outcome == ReadOutcome::kEndOfFile) {
      lines.emplace_back(kEof);
      break;
    }
    if (read.outcome == ReadOutcome::kReadFailure) {
      lines.emplace_back(kFailure);
      break;
    }
    lines.push_back(buffer.substr(0, buffer.find_last_not_of(' ') + 1));
  }
  return lines;
}

struct LinesCase {
  const char* what;
  std::string input;
  std::size_t size;
  std::vector<std::string> lines;
};

std::string Bytes(std::size_t count, char first = 'a') {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes += static_cast<char>(first + i % 26);
  return bytes;
}

std::vector<LinesCase> LineCases() {
  const std::string b80 = Bytes(80), b100 = Bytes(100), b128 = Bytes(128), b130 = Bytes(130);
  const std::string eof(kEof);
  return {
      {"empty file", "", 80, {eof}},
      {"LF", "ab\ncd\n", 80, {"ab", "cd", eof}},
      {"CR LF", "ab\r\ncd\r\n", 80, {"ab", "cd", eof}},
      {"lone CR", "ab\rcd\r", 80, {"ab", "cd", eof}},
      {"mixed", "a\nb\r\nc\rd\n", 80, {"a", "b", "c", "d", eof}},
      {"last line without end", "a\nb", 80, {"a", "b", eof}},
      {"empty lines", "\n\r\n\r\rx\n", 80, {"", "", "", "", "x", eof}},
      {"LF then CR is two ends", "a\n\rb", 80, {"a", "", "b", eof}},
      {"other bytes are data",
       std::string("a\tb\0c\x1a,", 8) + "\n",
       80,
       {std::string("a\tb\0c\x1a,", 8), eof}},
      {"exactly 80 then CR LF", b80 + "\r\nnext\r\n", 80, {b80, "next", eof}},
      {"exactly 80 then lone CR", b80 + "\rnext\n", 80, {b80, "next", eof}},
      {"exactly 80 at the end", b80, 80, {b80, eof}},
      {"100 cut, rest skipped", b100 + "\r\nnext\n", 80, {b80, "next", eof}},
      {"100 cut, lone CR ends the skip", b100 + "\rnext\nafter\n", 80, {b80, "next", "after", eof}},
      {"100 cut, LF ends the skip", b100 + "\nnext", 80, {b80, "next", eof}},
      {"100 cut at the end", b100, 80, {b80, eof}},
      {"100 cut, CR at the end", b100 + "\r", 80, {b80, eof}},
      {"128 exactly", b128 + "\nx\n", 128, {b128, "x", eof}},
      {"130 cut to 128", b130 + "\r\nx\n", 128, {b128, "x", eof}},
  };
}

// The read-ahead size changes no result: a CR and its LF may arrive in two
// requests, and a line may span any number of them.
TEST(LineInputTest, LinesEndsAndCutsForEveryReadAheadSize) {
  for (const LinesCase& c : LineCases()) {
    for (std::size_t storage : {1, 2, 3, 7, 80, 8192}) {
      EXPECT_EQ(ReadAll(c.input, c.size, storage), c.lines) << c.what << ", read ahead " << storage;
    }
  }
}

// A cut line tells how much of it was skipped, line end not counted, and
// hands over as much of the skipped part as the caller has room for.
TEST(LineInputTest, CutLineTellsWhatWasSkipped) {
  struct Case {
    const char* input;
    std::size_t dropped;
    const char* spilled;  // the first bytes of the spill buffer of 4
  };
  const Case cases[] = {
      {"abcd\r\nnext\n", 0, "????"},       // fits exactly: the CR LF is no part of it
      {"abcdef\r\nnext\n", 2, "ef??"},     // two bytes skipped
      {"abcdefghijk\rnext\n", 7, "efgh"},  // more than the spill holds
      {"abcdefg", 3, "efg?"},              // cut at the end of the input
  };
  for (const Case& c : cases) {
    std::vector<char> ahead(3);
    LineReader reader(ahead);
    ScriptedSource source(c.input);
    std::string buffer(4, ' ');
    std::string spill(4, '?');
    const LineRead read = reader.ReadLine(source, buffer, spill);
    EXPECT_EQ(read.outcome, ReadOutcome::kLine) << c.input;
    EXPECT_EQ(read.dropped, c.dropped) << c.input;
    EXPECT_EQ(spill, c.spilled) << c.input;
    if (std::string(c.input).find("next") != std::string::npos) {
      EXPECT_EQ(reader.ReadLine(source, buffer).outcome, ReadOutcome::kLine);
      EXPECT_EQ(buffer, "next") << c.input;
    }
  }
}

TEST(LineInputTest, EndOfFileLeavesTheBufferAsItWas) {
  std::vector<char> ahead(80);
  LineReader reader(ahead);
  ScriptedSource source("last");
  std::string buffer(8, '?');
  EXPECT_EQ(reader.ReadLine(source, buffer).outcome, ReadOutcome::kLine);
  EXPECT_EQ(buffer, "last    ");
  EXPECT_EQ(reader.ReadLine(source, buffer).outcome, ReadOutcome::kEndOfFile);
  EXPECT_EQ(buffer, "last    ");
}

TEST(LineInputTest, ResetDropsBytesReadAhead) {
  std::vector<char> ahead(80);
  LineReader reader(ahead);
  ScriptedSource first("a\nb\n");
  ScriptedSource second("c\n");
  std::string buffer(4, ' ');
  reader.ReadLine(first, buffer);
  reader.Reset();
  reader.ReadLine(second, buffer);
  EXPECT_EQ(buffer, "c   ");
}

// A read error while a line is being stored ends the input there, but the
// error is passed on so that a caller may refuse to take it for the end.
TEST(LineInputTest, ReadErrorWhileStoringEndsTheInputAndIsPassedOn) {
  struct ErrorCase {
    std::string input;
    std::size_t error_at;
    ReadOutcome outcome;
    std::string line;
  };
  const ErrorCase cases[] = {
      {"abc\n", 0, ReadOutcome::kEndOfFile, ""},
      {"abcdef\n", 3, ReadOutcome::kLine, "abc"},
      {"abc\r\n", 4, ReadOutcome::kLine, "abc"},  // while looking for the LF after CR
  };
  for (const ErrorCase& c : cases) {
    std::vector<char> ahead(80);
    LineReader reader(ahead);
    ScriptedSource source(c.input, c.error_at);
    std::string buffer(8, ' ');
    const LineRead read = reader.ReadLine(source, buffer);
    EXPECT_EQ(read.outcome, c.outcome) << c.input;
    EXPECT_EQ(read.error.code, EIO) << c.input;
    EXPECT_EQ(buffer.substr(0, c.line.size()), c.line);
  }
}

TEST(LineInputTest, ReadErrorWhileSkippingIsAReadFailure) {
  EXPECT_EQ(ReadAll(Bytes(100) + "\n", 80, 80, 90),
            (std::vector<std::string>{std::string(kFailure)}));
  EXPECT_EQ(ReadAll(Bytes(100) + "\n", 80, 8192, 90),
            (std::vector<std::string>{std::string(kFailure)}));
}

struct WaitCase {
  std::string input;
  std::optional<std::size_t> error_at;
  ReadOutcome outcome;
  std::string next_line;  // what a read after the wait gets
};

TEST(LineInputTest, WaitForReturnConsumesUpToTheNextLineFeed) {
  const WaitCase cases[] = {
      {"\nnext\n", {}, ReadOutcome::kLine, "next"},
      {"typed\r\nnext\n", {}, ReadOutcome::kLine, "next"},
      {"a\rb\rc\nnext\n", {}, ReadOutcome::kLine, "next"},  // only LF ends the wait
      {"", {}, ReadOutcome::kEndOfFile, ""},
      {"typed", {}, ReadOutcome::kEndOfFile, ""},  // a last line without LF is no Return
      {"typed\r", {}, ReadOutcome::kEndOfFile, ""},
      {"typed\n", 2, ReadOutcome::kReadFailure, ""},
  };
  for (const WaitCase& c : cases) {
    for (std::size_t storage : {1, 80}) {
      std::vector<char> ahead(storage);
      LineReader reader(ahead);
      ScriptedSource source(c.input, c.error_at);
      const LineRead wait = reader.WaitForReturn(source);
      EXPECT_EQ(wait.outcome, c.outcome) << c.input;
      if (c.outcome == ReadOutcome::kReadFailure) {
        EXPECT_EQ(wait.error.code, EIO);
      }
      if (c.outcome != ReadOutcome::kLine) continue;
      std::string buffer(4, ' ');
      EXPECT_EQ(reader.ReadLine(source, buffer).outcome, ReadOutcome::kLine);
      EXPECT_EQ(buffer, c.next_line) << c.input;
    }
  }
}

}  // namespace
}  // namespace tw
