/*
 * Gathers each output statement in a block and writes it out at the statement's end, and reads
 * answers through a line reader that calls back into Fill() for more bytes. Both reading calls
 * first write out the other channel's held-back output, then turn a failed read into the end of
 * the run.
 */
#include "textio/console.h"

#include <algorithm>

#include "encoding/cp932_decode.h"

namespace tw {
namespace {

bool IsControl(unsigned char byte) {
  return (byte < 0x20 && byte != '\t') || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F);
}

}  // namespace

void ShowTableBytes(std::string_view bytes, std::span<char> shown) {
  std::copy(bytes.begin(), bytes.end(), shown.begin());
  std::fill(shown.begin() + static_cast<std::ptrdiff_t>(bytes.size()), shown.end(), ' ');
  for (std::size_t at = 0; at < bytes.size();) {
    const Cp932Character character = DecodeCp932(bytes.substr(at));
    if (character.length == 1 && IsControl(static_cast<unsigned char>(bytes[at]))) shown[at] = '?';
    // Stepping by whole characters keeps a trail byte from being tested alone: 0x83 0x80 passes
    // unchanged, while a lone 0x1B becomes '?'.
    at += character.length;
  }
}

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
    // A full block is flushed only when more bytes follow: a 1500-byte statement goes out as 1024
    // bytes here and 476 from the Flush() in WriteStatement().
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

// Fail() throws, so callers continue only after a read with neither of these outcomes.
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
