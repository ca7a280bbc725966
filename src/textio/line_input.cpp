/*
 * Cuts a stream of bytes into blank-padded lines by way of a read-ahead buffer. The bytes from
 * start_ up to end_ are read but not yet taken; Peek refills the buffer only once they are used
 * up, and the other methods take bytes by moving start_ on. What one call leaves there is where
 * the next begins, so Reset() must come before a change of source.
 */
#include "textio/line_input.h"

#include <cstring>

namespace tw {
namespace {

constexpr char kLineFeed = '\n';
constexpr char kReturn = '\r';

}  // namespace

LineReader::Next LineReader::Peek(ByteSource& source, char& byte) {
  if (start_ == end_) {
    const IoResult filled = source.Fill(storage_);
    start_ = 0;
    // After an error or at the end nothing is left ahead, so the next Peek asks the source again.
    end_ = filled.error.ok() ? filled.bytes : 0;
    if (!filled.error.ok()) {
      last_error_ = filled.error;
      return Next::kError;
    }
    if (end_ == 0) return Next::kEnd;
  }
  byte = storage_[start_];
  return Next::kByte;
}

void LineReader::TakeLineFeedAfterReturn(ByteSource& source, LineRead& result) {
  char byte = 0;
  const Next next = Peek(source, byte);
  // Peek may refill here, so a CR LF split between two reads is still one line end. Any other byte
  // stays for the next line.
  if (next == Next::kByte && byte == kLineFeed) Consume();
  if (next == Next::kError) result.error = last_error_;
}

bool LineReader::TakeByte(ByteSource& source, char& byte, ReadOutcome at_end, LineRead& result) {
  const Next next = Peek(source, byte);
  if (next == Next::kByte) {
    Consume();
    return true;
  }
  if (next == Next::kEnd) {
    result.outcome = at_end;
  } else {
    result.outcome = ReadOutcome::kReadFailure;
    result.error = last_error_;
  }
  return false;
}

LineRead LineReader::SkipRestOfLine(ByteSource& source, std::span<char> spill) {
  LineRead result;
  char byte = 0;
  while (TakeByte(source, byte, ReadOutcome::kLine, result)) {
    if (byte == kLineFeed) break;
    if (byte == kReturn) {
      TakeLineFeedAfterReturn(source, result);
      break;
    }
    // With a spill of 4 bytes and 6 left on the line, 4 are kept and dropped becomes 6.
    if (result.dropped < spill.size()) spill[result.dropped] = byte;
    ++result.dropped;
  }
  return result;
}

LineRead LineReader::ReadLine(ByteSource& source, std::span<char> buffer, std::span<char> spill) {
  LineRead result;
  std::size_t stored = 0;
  for (;;) {
    // A line that exactly fills the buffer comes here too: its line end is met at once and dropped
    // stays 0.
    if (stored == buffer.size()) {
      for (std::size_t i = stored; i < buffer.size(); ++i) buffer[i] = ' ';
      return SkipRestOfLine(source, spill);
    }
    char byte = 0;
    const Next next = Peek(source, byte);
    if (next != Next::kByte) {
      // The outcome will be a line or the end of file even so, which is why a caller has to look
      // at the error as well.
      if (next == Next::kError) result.error = last_error_;
      // The input ended: what was stored is the last line; with nothing
      // stored there is no line, and the buffer keeps what it held.
      if (stored == 0) {
        result.outcome = ReadOutcome::kEndOfFile;
        return result;
      }
      break;
    }
    // The bytes already read ahead, up to the line end or as many as the
    // buffer still takes, go over in one piece.
    const std::size_t room = buffer.size() - stored;
    const std::size_t ahead = end_ - start_;
    const std::size_t limit = ahead < room ? ahead : room;
    const char* const from = storage_.data() + start_;
    std::size_t run = 0;
    while (run < limit && from[run] != kLineFeed && from[run] != kReturn) ++run;
    std::memcpy(buffer.data() + stored, from, run);
    stored += run;
    start_ += run;
    // At the limit start_ may equal end_, where storage_ holds no unread byte to look at.
    if (run == limit) continue;  // the buffer is full, or more must be read
    byte = storage_[start_];
    Consume();
    if (byte == kReturn) TakeLineFeedAfterReturn(source, result);
    break;
  }
  for (std::size_t i = stored; i < buffer.size(); ++i) buffer[i] = ' ';
  return result;
}

LineRead LineReader::WaitForReturn(ByteSource& source) {
  LineRead result;
  char byte = 0;
  while (TakeByte(source, byte, ReadOutcome::kEndOfFile, result)) {
    // Unlike in ReadLine, a CR ends nothing here and is passed over like a letter.
    if (byte == kLineFeed) break;
  }
  return result;
}

}  // namespace tw
