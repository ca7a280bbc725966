// The text I/O layer: every byte the program reads or writes passes here.
//
// Units 5, 6 and 0 are the console streams; unit 1 carries one input table
// at a time and unit 2 the report file. Output goes through statements
// (a layout and its values, see layout.h); console output reaches the
// console at the end of every statement, so a prompt shows before its answer
// is read, while the report is written in blocks of 8192 bytes.
//
// The layer ends the run itself when the file system or the console input
// fails: it writes a two-line failure report to standard error and throws
// RunEnd{kExitFailure}. The program's own errors end the run through
// EndRun(). Either way, Finish() at the top closes every unit, so the report
// holds every line written before the end.
#ifndef TALLYWEAVE_TEXTIO_TEXT_IO_H_
#define TALLYWEAVE_TEXTIO_TEXT_IO_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "textio/buffers.h"
#include "textio/bytes.h"
#include "textio/layout.h"
#include "textio/line_input.h"
#include "textio/output.h"
#include "textio/platform.h"
#include "textio/units.h"

namespace tw {

// The local date and time, blank-filled to 80 bytes.
using DateBuffer = std::array<char, 80>;

// The reason line of a failure report: a fixed text, or one that names a
// file (at most kReportNameLength bytes) or carries the platform's text.
using ReasonText = FixedText<512>;

class TextIo {
 public:
  explicit TextIo(Platform& platform);
  TextIo(const TextIo&) = delete;
  TextIo& operator=(const TextIo&) = delete;

  // One output statement on unit 6 (console) or 2 (report).
  template <class... Args>
  void Write(Unit unit, const Layout<std::type_identity_t<Args>...>& layout, const Args&... args) {
    const Value values[] = {Value(args)..., Value(std::int32_t{0})};
    WriteStatement(unit, layout.program(), std::span<const Value>(values, sizeof...(Args)),
                   layout.place());
  }

  // Console input. An answer fills the file-name buffer; the end of the
  // console input, or an error, ends the run with a failure report. Before
  // the program waits for the user, every report line written so far goes
  // to the file, so that a run ended there (a closed console window, an
  // interrupt) loses none of them; a failure to write them ends the run
  // with a failure report before anything is read.
  void ReadAnswer(FileNameBuffer& answer, SourcePlace place = SourcePlace::Here());
  void WaitForReturn(SourcePlace place = SourcePlace::Here());

  // Input channel. `name` is the answer buffer; its trailing blanks are not
  // part of the name. The table is opened for reading only. Every refusal
  // ends the run with a failure report, and so does a name whose file
  // cannot be told apart from the report's.
  void OpenTable(std::string_view name, SourcePlace place = SourcePlace::Here());
  // Reads the next table line; false at the end of the table. A read error
  // ends the run with a failure report rather than cutting the table short.
  bool ReadTableLine(LineBuffer& line, SourcePlace place = SourcePlace::Here());
  void CloseTable();

  // Report channel: opens the named file, creating it when missing. An
  // existing file loses its old content when the first statement is written.
  void CreateReport(std::string_view name, SourcePlace place = SourcePlace::Here());

  void DateText(DateBuffer& date);

  // Ends the run after one of the program's own messages.
  [[noreturn]] void EndRun(int status);

  // Writes a failure report naming `unit` and throws RunEnd{kExitFailure}.
  [[noreturn]] void Fail(Unit unit, std::string_view reason, SourcePlace place);

  // Closes every unit; returns the exit status of the run, which becomes
  // kExitFailure when the report's last bytes cannot be written or its
  // close fails.
  int Finish(int status);

 private:
  // A connected file unit (1 or 2).
  struct FileUnit {
    FileHandle handle = kNoFile;
    Access access = Access::kReadWrite;
    std::array<char, kReportNameLength> name{};
    std::size_t name_length = 0;

    bool connected() const { return handle != kNoFile; }
    std::string_view name_view() const { return std::string_view(name.data(), name_length); }
  };

  class ConsoleSink : public ByteSink {
   public:
    explicit ConsoleSink(Platform& platform) : platform_(platform) {}
    void Put(std::string_view bytes) override;
    void Flush();

   private:
    Platform& platform_;
    std::array<char, 1024> pending_{};
    std::size_t size_ = 0;
  };

  class ReportSink : public ByteSink {
   public:
    explicit ReportSink(TextIo& io) : io_(io) {}
    void Put(std::string_view bytes) override;
    // Writes the collected block; the error when that fails.
    SysError Flush();
    void Reset() {
      size_ = 0;
      written_ = 0;
      broken_ = false;
    }
    std::uint64_t written() const { return written_ + size_; }
    SourcePlace place;  // of the statement being written

   private:
    TextIo& io_;
    std::array<char, 8192> block_{};
    std::size_t size_ = 0;
    std::uint64_t written_ = 0;
    bool broken_ = false;  // a write failed; nothing more goes to the file
  };

  class FileSource : public ByteSource {
   public:
    FileSource(Platform& platform, const FileUnit& unit) : platform_(platform), unit_(unit) {}
    IoResult Fill(std::span<char> buffer) override;

   private:
    Platform& platform_;
    const FileUnit& unit_;
  };

  class ConsoleSource : public ByteSource {
   public:
    explicit ConsoleSource(Platform& platform) : platform_(platform) {}
    IoResult Fill(std::span<char> buffer) override;

   private:
    Platform& platform_;
  };

  void WriteStatement(Unit unit, const layout::Program& program, std::span<const Value> values,
                      SourcePlace place);
  void WriteReportStatement(const layout::Program& program, std::span<const Value> values,
                            SourcePlace place);
  void Open(Unit unit, FileUnit& file, std::string_view name, bool create, SourcePlace place);
  bool IsOpenOnOtherUnit(Unit unit, const FileUnit& other, std::string_view name,
                         SourcePlace place);
  void FlushReport(SourcePlace place);
  void CloseReport(int& status);
  [[noreturn]] void FailOnError(Unit unit, SysError error, SourcePlace place);
  void WriteFailureReport(Unit unit, std::string_view reason, SourcePlace place);
  std::string_view UnitName(Unit unit) const;

  Platform& platform_;
  ConsoleSink console_out_;
  ConsoleSource console_source_;
  std::array<char, 80> console_storage_{};  // the console is read 80 bytes at a time
  LineReader console_in_;

  FileUnit table_;
  FileSource table_source_;
  std::array<char, 8192> table_storage_{};
  LineReader table_in_;

  FileUnit report_;
  ReportSink report_sink_;
  bool report_needs_cut_ = false;  // the file had content when it was opened
  bool report_written_ = false;    // a statement has gone to the report

  bool failure_reported_ = false;
};

}  // namespace tw

#endif  // TALLYWEAVE_TEXTIO_TEXT_IO_H_
