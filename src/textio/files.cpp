// Opening, reading, writing and closing the two file units.
#include "textio/bytes.h"
#include "textio/text_io.h"

namespace tw {
namespace {

// Opens the report, creating it when missing: for reading and writing;
// where that is refused for lack of permission or on a read-only medium,
// for reading only; where that is refused for lack of permission, for
// writing only. The error reported is that of the last attempt.
OpenResult OpenWithFallbacks(Platform& platform, std::string_view name, Access& granted) {
  const bool create = true;
  granted = Access::kReadWrite;
  OpenResult result = platform.OpenFile(name, Access::kReadWrite, create);
  const ErrorKind first = result.error.kind;
  if (first != ErrorKind::kPermission && first != ErrorKind::kReadOnlyMedium) return result;

  granted = Access::kRead;
  result = platform.OpenFile(name, Access::kRead, false);
  const ErrorKind second = result.error.kind;
  // A missing file is tried write-only too, with creation: the read-only
  // attempt cannot create it, and its "does not exist" would hide why the
  // creation was refused (permission, read-only medium).
  const bool try_write_only = second == ErrorKind::kPermission || second == ErrorKind::kNotFound;
  if (!try_write_only) return result;

  granted = Access::kWrite;
  return platform.OpenFile(name, Access::kWrite, create);
}

// Why an open was refused, in the words the failure report uses.
ReasonText RefusalText(Platform& platform, SysError error, std::string_view name) {
  ReasonText text;
  switch (error.kind) {
    case ErrorKind::kNotFound:
      return text.Append("File '").Append(name).Append("' does not exist");
    case ErrorKind::kPermission:
      return text.Append("Permission denied trying to open file '").Append(name).Append("'");
    case ErrorKind::kIsDirectory:
      return text.Append("'").Append(name).Append("' is a directory");
    default:
      return text.Append(platform.ErrorText(error));
  }
}

}  // namespace

bool TextIo::IsOpenOnOtherUnit(Unit unit, const FileUnit& other, std::string_view name,
                               SourcePlace place) {
  if (!other.connected()) return false;
  const IdentifyResult named = platform_.IdentifyPath(name);
  if (named.error.kind == ErrorKind::kNotFound) return false;
  // A file whose identity cannot be had might be the other unit's own:
  // taking it for another one could read the report as a table, or write
  // the report over a table.
  if (!named.error.ok()) Fail(unit, RefusalText(platform_, named.error, name).view(), place);
  const IdentifyResult open = platform_.IdentifyFile(other.handle);
  if (!open.error.ok()) FailOnError(unit, open.error, place);
  return named.id == open.id;
}

void TextIo::Open(Unit unit, FileUnit& file, std::string_view answer, bool create,
                  SourcePlace place) {
  const std::string_view name = TrimTrailingBlanks(answer);
  file = FileUnit{};  // a fresh, nameless connection while the open runs
  const FileUnit& other = unit == Unit::kTable ? report_ : table_;
  if (IsOpenOnOtherUnit(unit, other, name, place)) {
    Fail(unit, "File already opened in another unit", place);
  }

  // A table is only ever read. Asking for more could hold a pipe's write
  // end open, so that the table never ends, or read a write-only file as
  // empty.
  Access granted = Access::kRead;
  const OpenResult opened = create ? OpenWithFallbacks(platform_, name, granted)
                                   : platform_.OpenFile(name, Access::kRead, false);
  if (!opened.error.ok()) Fail(unit, RefusalText(platform_, opened.error, name).view(), place);

  file.handle = opened.handle;
  file.access = granted;
  file.name_length = name.copy(file.name.data(), file.name.size());
  if (unit == Unit::kReport) {
    report_needs_cut_ = opened.size > 0;
    report_written_ = false;
    report_sink_.Reset();
  } else {
    table_in_.Reset();
  }
}

void TextIo::OpenTable(std::string_view name, SourcePlace place) {
  Open(Unit::kTable, table_, name, /*create=*/false, place);
}

void TextIo::CreateReport(std::string_view name, SourcePlace place) {
  Open(Unit::kReport, report_, name, /*create=*/true, place);
}

void TextIo::CloseTable() {
  if (!table_.connected()) return;
  // The table was only read: whatever its close reports, nothing is lost.
  (void)platform_.CloseFile(table_.handle);
  table_ = FileUnit{};
  table_in_.Reset();
}

IoResult TextIo::FileSource::Fill(std::span<char> buffer) {
  return platform_.ReadFile(unit_.handle, buffer);
}

bool TextIo::ReadTableLine(LineBuffer& line, SourcePlace place) {
  const LineRead read = table_in_.ReadLine(table_source_, line);
  // An error is never taken for the end of the table: that would drop the
  // rest of it without a word.
  if (!read.error.ok()) FailOnError(Unit::kTable, read.error, place);
  return read.outcome == ReadOutcome::kLine;
}

void TextIo::ReportSink::Put(std::string_view bytes) {
  while (!bytes.empty()) {
    bytes = FillBlock(block_, size_, bytes);
    // A full block goes to the file at once, so that a failure to write it
    // is reported before anything that follows it is shown.
    if (size_ == block_.size()) {
      const SysError error = Flush();
      if (!error.ok()) io_.FailOnError(Unit::kReport, error, place);
    }
  }
}

SysError TextIo::ReportSink::Flush() {
  if (broken_ || size_ == 0) {
    size_ = 0;
    return {};
  }
  const IoResult result =
      io_.platform_.WriteFile(io_.report_.handle, std::string_view(block_.data(), size_));
  written_ += size_;
  size_ = 0;
  if (!result.error.ok()) broken_ = true;
  return result.error;
}

void TextIo::WriteReportStatement(const layout::Program& program, std::span<const Value> values,
                                  SourcePlace place) {
  if (!report_.connected()) return;
  if (report_.access == Access::kRead) {
    Fail(Unit::kReport, "Cannot write to file opened for READ", place);
  }
  report_sink_.place = place;
  RunCompiledLayout(program, values, report_sink_);
  if (report_written_) return;
  report_written_ = true;
  if (!report_needs_cut_) return;
  // The file had content: it ends right after this run's first lines, so
  // nothing of an earlier report survives.
  const SysError flushed = report_sink_.Flush();
  if (!flushed.ok()) FailOnError(Unit::kReport, flushed, place);
  const SysError cut = platform_.TruncateFile(report_.handle, report_sink_.written());
  if (!cut.ok()) FailOnError(Unit::kReport, cut, place);
}

void TextIo::FlushReport(SourcePlace place) {
  if (!report_.connected()) return;
  const SysError flushed = report_sink_.Flush();
  if (!flushed.ok()) FailOnError(Unit::kReport, flushed, place);
}

void TextIo::CloseReport(int& status) {
  if (!report_.connected()) return;
  SysError error = report_sink_.Flush();
  // The system may keep written bytes until the close and only then find
  // that they cannot be stored.
  const SysError closed = platform_.CloseFile(report_.handle);
  if (error.ok()) error = closed;
  if (!error.ok() && !failure_reported_) {
    WriteFailureReport(Unit::kReport, platform_.ErrorText(error), SourcePlace::Here());
    status = kExitFailure;
  }
  report_ = FileUnit{};
}

}  // namespace tw
