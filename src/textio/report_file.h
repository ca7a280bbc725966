// The report channel, unit 2: the report file, written in blocks of 8192
// bytes.
//
// The report is created when missing and opened when it exists. It is
// held by one run at a time, and cut to nothing as soon as it is held, so
// the file only ever holds this run's lines: a run that fails midway leaves
// the first part of its own report, never the tail of an old one, nor the
// lines of a run that wrote the file between its creation and the hold. An
// existing file that may only be read keeps its content (its first
// statement is refused). The report must be a regular file, so its lines
// cannot vanish into a FIFO or a device; and a new report is never created
// through a symbolic link, which could put it anywhere.
//
// A full block is written as soon as it is full, and the rest whenever the
// program is about to wait (WriteOut: before the console or a table is
// read) and when the report is closed. Every failure to open, write, cut or
// close the file ends the run with a failure report on unit 2; a failure at
// the close makes the run's status kExitFailure instead, as the run is
// ending anyway.
//
// Report lines can only be written through a ReportFile, which the run
// gets when it creates the report: no line can go where no report is open.
#ifndef TALLYWEAVE_TEXTIO_REPORT_FILE_H_
#define TALLYWEAVE_TEXTIO_REPORT_FILE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "layout/layout.h"
#include "layout/output.h"
#include "platform/platform.h"
#include "textio/failure_report.h"
#include "textio/file_unit.h"

namespace tw {

class ReportFile : public PendingOutput, private ByteSink {
 public:
  ReportFile(Platform& platform, FailureReport& failures);
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Opens the report `name`, creating it when missing, and cuts it to
  // nothing: for reading and writing; where that is refused for lack of
  // permission or on a read-only medium, for reading only (the first
  // statement is then refused, and nothing is cut); where that is refused
  // for lack of permission, for writing only. `table` is the
  // input channel's unit, whose file is refused. So are a file that another
  // run holds, anything but a regular file, and a link to a missing file.
  void Create(std::string_view name, const FileUnit& table,
              SourcePlace place = SourcePlace::Here());

  // One output statement.
  template <class... Args>
  void Write(const Layout<std::type_identity_t<Args>...>& layout, const Args&... args) {
    const StatementValues<sizeof...(Args)> values(args...);
    WriteStatement(layout.program(), values.view(), layout.place());
  }

  // Writes every byte not yet in the file; nothing when no report is open.
  void WriteOut(SourcePlace place) override;

  // Writes the last bytes and closes the report, if one is open. Returns
  // `status`, or kExitFailure when that fails.
  int Close(int status);
  // True when the last Close() found every byte written and the file
  // closed without error.
  bool closed_whole() const { return closed_whole_; }

  const FileUnit& unit() const { return unit_; }
  // True when Create() made the file; false when it opened one that was
  // there before.
  bool created() const { return created_; }

 private:
  void WriteStatement(const layout::Program& program, std::span<const Value> values,
                      SourcePlace place);
  void Put(std::string_view bytes) override;
  // Writes the collected block; the error when that fails. After a failure
  // nothing more goes to the file.
  SysError WriteBlock();
  [[noreturn]] void Fail(SysError error, SourcePlace place);

  Platform& platform_;
  FailureReport& failures_;
  FileUnit unit_;
  bool created_ = false;
  std::array<char, 8192> block_{};
  std::size_t block_size_ = 0;
  std::uint64_t bytes_before_block_ = 0;
  bool broken_ = false;
  bool closed_whole_ = false;
  SourcePlace statement_place_;  // of the statement being written
};

}  // namespace tw

#endif  // TALLYWEAVE_TEXTIO_REPORT_FILE_H_
