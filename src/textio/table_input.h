// The input channel, unit 1: one table at a time, read line by line into
// 80-byte buffers (see line_input.h for what a line is).
//
// A table is opened for reading only: asking for more could hold a pipe's
// write end open, so that the table never ends, or read a write-only file
// as empty. Every refusal ends the run with a failure report giving the
// reason, and so does a name whose file may be the report's. A read error
// ends the run too, rather than cutting the table short without a word.
//
// Reading a table can wait (a FIFO whose writer is slow, a network file), so
// the output that another channel holds back (the report's block) is
// written out before the first line of each table is read.
#ifndef TALLYWEAVE_TEXTIO_TABLE_INPUT_H_
#define TALLYWEAVE_TEXTIO_TABLE_INPUT_H_

#include <array>
#include <span>
#include <string_view>

#include "layout/output.h"
#include "layout/source_place.h"
#include "platform/platform.h"
#include "textio/buffers.h"
#include "textio/failure_report.h"
#include "textio/file_unit.h"
#include "textio/line_input.h"

namespace tw {

class TableInput : private ByteSource {
 public:
  // `written_before_reads` is written out before each table is read.
  TableInput(Platform& platform, FailureReport& failures, PendingOutput& written_before_reads);
  TableInput(const TableInput&) = delete;
  TableInput& operator=(const TableInput&) = delete;

  // Opens the table named by `answer`, whose trailing blanks are not part
  // of the name; `report` is the report's unit, whose file is refused.
  void Open(std::string_view answer, const FileUnit& report,
            SourcePlace place = SourcePlace::Here());
  // Reads the next line; false at the end of the table.
  bool ReadLine(LineBuffer& line, SourcePlace place = SourcePlace::Here());
  // Closes the table, if one is open. The table was only read: whatever the
  // close reports, nothing is lost.
  void Close();

  const FileUnit& unit() const { return unit_; }

 private:
  IoResult Fill(std::span<char> buffer) override;

  Platform& platform_;
  FailureReport& failures_;
  PendingOutput& written_before_reads_;
  bool written_out_ = false;  // since this table was opened
  FileUnit unit_;
  std::array<char, 8192> read_storage_{};
  LineReader reader_;
};

}  // namespace tw

#endif  // TALLYWEAVE_TEXTIO_TABLE_INPUT_H_
