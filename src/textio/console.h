// The console: output statements on unit 6 (standard output) and the
// answers read from unit 5 (standard input).
//
// Each statement reaches standard output whole when it ends, so a prompt is
// on the screen before its answer is awaited. The console is read 80 bytes
// at a time. Before every read, the output that another channel holds back
// (the report's block) is written out, so the files hold every line written
// so far whenever the program waits. The end of the console input, or an
// error reading it, ends the run with a failure report on unit 5.
//
// Bytes taken from a table are shown through ShowTableBytes(), so that no
// table can drive the user's terminal.
#ifndef TALLYWEAVE_TEXTIO_CONSOLE_H_
#define TALLYWEAVE_TEXTIO_CONSOLE_H_

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>

#include "layout/layout.h"
#include "layout/output.h"
#include "platform/platform.h"
#include "textio/buffers.h"
#include "textio/failure_report.h"
#include "textio/line_input.h"

namespace tw {

// Copies table bytes into `shown` as the console may show them; the rest of
// `shown`, which must have room for them all, is filled with blanks. A byte that a terminal would
// carry out as a control, not show, becomes '?': one below 0x20 but TAB, DEL, and one of 0x80 to
// 0x9F that is no part of a Shift_JIS character (a terminal that honours 8-bit controls takes 0x9B
// as ESC [). Whether a byte is part of a character is decided as code page 932 decides it, over the
// shown bytes alone, since a line end follows them: a lead byte before a byte that cannot follow
// it, or at the end, stands alone. The bytes of a character stay as they are, a trail byte of 0x80
// to 0x9F included.
void ShowTableBytes(std::string_view bytes, std::span<char> shown);

// The same for a fixed number of bytes.
template <std::size_t kSize>
std::array<char, kSize> ShownTableBytes(std::string_view bytes) {
  std::array<char, kSize> shown;
  ShowTableBytes(bytes.substr(0, kSize), shown);
  return shown;
}

class Console : private ByteSink, private ByteSource {
 public:
  // `written_before_reads` is written out before every read.
  Console(Platform& platform, FailureReport& failures, PendingOutput& written_before_reads);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // One output statement.
  template <class... Args>
  void Write(const Layout<std::type_identity_t<Args>...>& layout, const Args&... args) {
    const StatementValues<sizeof...(Args)> values(args...);
    WriteStatement(layout.program(), values.view());
  }

  // Reads one answer into the file-name buffer, blank-filled; the rest of a
  // longer answer is dropped.
  void ReadAnswer(FileNameBuffer& answer, SourcePlace place = SourcePlace::Here());
  // Waits for the user to press Return: reads up to the next line feed.
  void WaitForReturn(SourcePlace place = SourcePlace::Here());

 private:
  void Put(std::string_view bytes) override;
  IoResult Fill(std::span<char> buffer) override;
  void WriteStatement(const layout::Program& program, std::span<const Value> values);
  void Flush();
  void EndOnFailedRead(const LineRead& read, SourcePlace place);

  Platform& platform_;
  FailureReport& failures_;
  PendingOutput& written_before_reads_;
  std::array<char, 1024> pending_{};
  std::size_t pending_size_ = 0;
  std::array<char, 80> read_storage_{};
  LineReader reader_;
};

}  // namespace tw

#endif  // TALLYWEAVE_TEXTIO_CONSOLE_H_
