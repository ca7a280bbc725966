/*
 * Serves one table at a time: Open connects the unit, ReadLine draws lines through the reader,
 * which calls back into Fill for that unit's bytes, and Close disconnects it.
 */
#include "textio/table_input.h"

#include "textio/buffers.h"

namespace tw {

TableInput::TableInput(Platform& platform, FailureReport& failures,
                       PendingOutput& written_before_reads)
    : platform_(platform),
      failures_(failures),
      written_before_reads_(written_before_reads),
      reader_(read_storage_) {}

void TableInput::Open(std::string_view answer, const FileUnit& report, SourcePlace place) {
  const std::string_view name = AnsweredFileName(answer);
  // Forgets the old handle without closing it, so Close must come before a second Open. If the
  // name is then refused, the unit stays unconnected and Close does nothing.
  unit_ = FileUnit{};
  RefuseFileOfOtherUnit(platform_, failures_, Unit::kTable, name, report, place);
  const OpenResult opened = platform_.OpenFile(name, Access::kRead, /*create=*/false);
  unit_ = ConnectOrFail(platform_, failures_, Unit::kTable, name, opened, Access::kRead, place);
  reader_.Reset();
  written_out_ = false;
}

IoResult TableInput::Fill(std::span<char> buffer) {
  return platform_.ReadFile(unit_.handle, buffer);
}

bool TableInput::ReadLine(LineBuffer& line, SourcePlace place) {
  // Once per table: later lines skip this, even when they make the reader fetch more bytes.
  if (!written_out_) {
    written_before_reads_.WriteOut(place);
    written_out_ = true;
  }
  const LineRead read = reader_.ReadLine(*this, line);
  if (!read.error.ok()) failures_.Fail(Unit::kTable, unit_.name_view(), read.error, place);
  return read.outcome == ReadOutcome::kLine;
}

void TableInput::Close() {
  if (!unit_.connected()) return;
  (void)platform_.CloseFile(unit_.handle);
  unit_ = FileUnit{};
  reader_.Reset();
}

}  // namespace tw
