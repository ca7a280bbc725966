// Reading lines into fixed, blank-padded buffers.
//
// A line ends at LF, at CR LF, or at a lone CR. Its bytes go to the front of
// the buffer and the rest of the buffer is filled with blanks; no other byte
// has a meaning (tabs, NULs and Ctrl-Z are stored like letters). A line
// longer than the buffer is cut, and the rest of it, up to its own line end,
// is skipped. The input ending before the first byte of a line is the end
// of file; a last line without a line end is an ordinary line.
//
// LineReader only reads; what an outcome means for the run (end of a table,
// a failure report) is decided by its caller.
#ifndef TALLYWEAVE_TEXTIO_LINE_INPUT_H_
#define TALLYWEAVE_TEXTIO_LINE_INPUT_H_

#include <cstddef>
#include <span>

#include "platform/platform.h"

namespace tw {

// Where the bytes come from: a file or the console.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual IoResult Fill(std::span<char> buffer) = 0;
};

// An open file of the platform as a source of bytes.
class FileBytes final : public ByteSource {
 public:
  FileBytes(Platform& platform, FileHandle file) : platform_(platform), file_(file) {}
  IoResult Fill(std::span<char> buffer) override { return platform_.ReadFile(file_, buffer); }

 private:
  Platform& platform_;
  FileHandle file_;
};

// The console's input as a source of bytes.
class ConsoleBytes final : public ByteSource {
 public:
  explicit ConsoleBytes(Platform& platform) : platform_(platform) {}
  IoResult Fill(std::span<char> buffer) override { return platform_.ReadStandardInput(buffer); }

 private:
  Platform& platform_;
};

enum class ReadOutcome {
  kLine,         // a line is in the buffer
  kEndOfFile,    // the input ended before the first byte of a line
  kReadFailure,  // the platform reported an error while a long line was skipped
};

struct LineRead {
  ReadOutcome outcome = ReadOutcome::kLine;
  // Set whenever the platform reported an error, also when the outcome is a
  // line or the end of file (an error while filling the buffer ends the
  // input at that point).
  SysError error;
  // Bytes of a line longer than the buffer that were skipped, its line end
  // not counted; 0 for a line that fitted.
  std::size_t dropped = 0;
};

class LineReader {
 public:
  // `storage` is the read-ahead buffer; its size is the largest request
  // made to the source.
  explicit LineReader(std::span<char> storage) : storage_(storage) {}

  // Forgets any bytes read ahead, for a new source.
  void Reset() { start_ = end_ = 0; }

  // The first bytes of a cut line's skipped part go to `spill`, as many as
  // it holds; they are skipped all the same.
  LineRead ReadLine(ByteSource& source, std::span<char> buffer, std::span<char> spill = {});

  // Consumes bytes up to and including the next LF. The input ending before
  // that LF is the end of file, even when some bytes came first.
  LineRead WaitForReturn(ByteSource& source);

 private:
  enum class Next { kByte, kEnd, kError };

  Next Peek(ByteSource& source, char& byte);
  void Consume() { ++start_; }
  // Takes the next byte into `byte`; false when there is none, with
  // `result` telling why: `at_end` at the end of the input, a read failure
  // (and its error) when the source failed.
  bool TakeByte(ByteSource& source, char& byte, ReadOutcome at_end, LineRead& result);
  // Skips the rest of a cut line: up to its LF, CR or CR LF.
  LineRead SkipRestOfLine(ByteSource& source, std::span<char> spill);
  // After a CR: takes a following LF with it.
  void TakeLineFeedAfterReturn(ByteSource& source, LineRead& result);

  std::span<char> storage_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  SysError last_error_;
};

}  // namespace tw

#endif  // TALLYWEAVE_TEXTIO_LINE_INPUT_H_
