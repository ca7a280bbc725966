/*
 * Console output gathers in a sink that is flushed after each statement, and console input comes
 * through a line reader that pulls from standard input. Report statements branch off to their own
 * path, and both console waits push the report out first.
 */
#include "textio/text_io.h"

namespace tw {

// The table source and the report sink keep references into this object, so it must stay where it
// was built.
TextIo::TextIo(Platform& platform)
    : platform_(platform),
      console_out_(platform),
      console_source_(platform),
      console_in_(console_storage_),
      table_source_(platform, table_),
      table_in_(table_storage_),
      report_sink_(*this) {}

void TextIo::ConsoleSink::Put(std::string_view bytes) {
  while (!bytes.empty()) {
    // Tested before filling, so a block that is exactly full waits for the next byte or Flush:
    // 1500 bytes from empty send 1024 here and leave 476 pending.
    if (size_ == pending_.size()) Flush();
    bytes = FillBlock(pending_, size_, bytes);
  }
}

void TextIo::ConsoleSink::Flush() {
  if (size_ > 0) platform_.WriteStandardOutput(std::string_view(pending_.data(), size_));
  size_ = 0;
}

IoResult TextIo::ConsoleSource::Fill(std::span<char> buffer) {
  return platform_.ReadStandardInput(buffer);
}

void TextIo::WriteStatement(Unit unit, const layout::Program& program,
                            std::span<const Value> values, SourcePlace place) {
  if (unit == Unit::kReport) {
    WriteReportStatement(program, values, place);
    return;
  }
  // The console gets every statement at once, so that a prompt is on the
  // screen before its answer is awaited.
  RunCompiledLayout(program, values, console_out_);
  console_out_.Flush();
}

void TextIo::ReadAnswer(FileNameBuffer& answer, SourcePlace place) {
  FlushReport(place);
  const LineRead read = console_in_.ReadLine(console_source_, answer);
  if (read.outcome == ReadOutcome::kEndOfFile) Fail(Unit::kConsoleIn, "End of file", place);
  if (read.outcome == ReadOutcome::kReadFailure) FailOnError(Unit::kConsoleIn, read.error, place);
}

void TextIo::WaitForReturn(SourcePlace place) {
  FlushReport(place);
  const LineRead read = console_in_.WaitForReturn(console_source_);
  if (read.outcome == ReadOutcome::kEndOfFile) Fail(Unit::kConsoleIn, "End of file", place);
  if (read.outcome == ReadOutcome::kReadFailure) FailOnError(Unit::kConsoleIn, read.error, place);
}

void TextIo::DateText(DateBuffer& date) {
  const std::string_view text = platform_.LocalDateText();
  date.fill(' ');
  // A text longer than 80 bytes is dropped whole, leaving only blanks, rather than cut.
  if (text.size() <= date.size()) text.copy(date.data(), text.size());
}

}  // namespace tw
