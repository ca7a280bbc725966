#include "textio/console.h"

namespace tw {

Console::Console(Platform& platform, FailureReport& failures, PendingOutput& written_before_reads)
    : platform_(platform),
      failures_(failures),
      written_before_reads_(written_before_reads),
      reader_(read_storage_) {}

void Console::WriteStatement(const layout::Program& program, std::span<const Value> values) {
  RunCompiledLayout(program, values, *this);
  Flush();
}

void Console::Put(std::string_view bytes) {
  while (!bytes.empty()) {
    if (pending_size_ == pending_.size()) Flush();
    bytes = FillBlock(pending_, pending_size_, bytes);
  }
}

void Console::Flush() {
  if (pending_size_ > 0) {
    platform_.WriteStandardOutput(std::string_view(pending_.data(), pending_size_));
  }
  pending_size_ = 0;
}

IoResult Console::Fill(std::span<char> buffer) { return platform_.ReadStandardInput(buffer); }

void Console::ReadAnswer(FileNameBuffer& answer, SourcePlace place) {
  written_before_reads_.WriteOut(place);
  EndOnFailedRead(reader_.ReadLine(*this, answer), place);
}

void Console::WaitForReturn(SourcePlace place) {
  written_before_reads_.WriteOut(place);
  EndOnFailedRead(reader_.WaitForReturn(*this), place);
}

void Console::EndOnFailedRead(const LineRead& read, SourcePlace place) {
  constexpr std::string_view kName = "stdin";
  if (read.outcome == ReadOutcome::kEndOfFile) {
    failures_.Fail(Unit::kConsoleIn, kName, "End of file", place);
  }
  if (read.outcome == ReadOutcome::kReadFailure) {
    failures_.Fail(Unit::kConsoleIn, kName, read.error, place);
  }
}

}  // namespace tw
