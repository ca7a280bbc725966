// The console: output statements on unit 6 (standard output) and the
// answers read from unit 5 (standard input).
//
// Each statement reaches standard output whole when it ends, so a prompt is
// on the screen before its answer is awaited. The console is read 80 bytes
// at a time. Before every read, the output that another channel holds back
// (the report's block) is written out, so the files hold every line written
// so far whenever the program waits. The end of the console input, or an
// error reading it, ends the run with a failure report on unit 5.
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
