// Corrected copies of the tables, written beside them under new names and
// never over a file.
#include <algorithm>

#include "check/checker.h"
#include "check/names.h"
#include "textio/bytes.h"

namespace tw::checker_internal {
namespace {

// The earlier table that is the same file as table `t`, 0 when none.
std::int32_t SameFileEarlier(const CheckState& state, std::int32_t t) {
  const TableState& table = state.tables[static_cast<std::size_t>(t - 1)];
  for (std::int32_t earlier = 1; earlier < t; ++earlier) {
    const TableState& other = state.tables[static_cast<std::size_t>(earlier - 1)];
    if (table.identified && other.identified && table.id == other.id) return earlier;
  }
  return 0;
}

// Writes the copy of table `t` to `copy_name`; false after saying why not.
bool WriteCopy(Platform& platform, CheckState& state, CheckOutcome& outcome, std::int32_t t,
               std::string_view copy_name) {
  TableState& table = TableOf(state, t);
  CopiesOutcome& copies = outcome.copies;
  const FileHandle source_file = OpenTable(platform, table, t, outcome);
  if (source_file == kNoFile) return false;
  // Never over anything: a name taken since it was looked at is refused.
  const OpenResult copy = platform.CreateNewFile(copy_name);
  if (!copy.error.ok()) {
    copies.failed = true;
    copies.Note(copy.error.kind == ErrorKind::kExists
                    ? Message(say::kFixExists, {Arg::FileName(copy_name)})
                    : Message(say::kFixCannotWrite,
                              {Arg::FileName(copy_name),
                               Arg::SystemText(platform.ErrorText(copy.error))}));
    platform.CloseFile(source_file);
    return false;
  }
  std::size_t pending = 0;
  SysError error;
  const auto put = [&](std::string_view bytes) {
    while (!bytes.empty() && error.ok()) {
      if (pending == state.copy_buffer.size()) {
        error = platform.WriteFile(copy.handle, {state.copy_buffer.data(), pending}).error;
        pending = 0;
      }
      const std::size_t kept = std::min(bytes.size(), state.copy_buffer.size() - pending);
      std::copy_n(bytes.begin(), kept,
                  state.copy_buffer.begin() + static_cast<std::ptrdiff_t>(pending));
      pending += kept;
      bytes.remove_prefix(kept);
    }
  };
  FileSource file(platform, source_file);
  ByteSource* source = &file;
  if (AsCsvSource::Converts(table.format)) {
    state.as_csv.Start(file, table.format);
    source = &state.as_csv;
  }
  const TableColumns& columns = table.columns;
  const bool reorders = columns.layout == TableColumns::Layout::kOther && columns.copy_reorders;
  const ColumnMap& map = reorders ? columns.meant : ColumnMap{};
  const CopyOrder order = reorders ? CopyOrder::Of(columns.meant) : CopyOrder{};
  state.rows.Start(*source, table.format.ends_with_ctrl_z);
  while (state.rows.Next(state.row)) {
    const RowReading reading = ReadRow(state.row.cells, map, TableEncoding::kCp932);
    const std::size_t size = FixRow(state.row, reading, map, order, state.fixed);
    put({state.fixed.data(), size});
    put("\r\n");
  }
  if (!state.rows.error().ok()) error = state.rows.error();
  if (error.ok() && pending > 0) {
    error = platform.WriteFile(copy.handle, {state.copy_buffer.data(), pending}).error;
  }
  const SysError closed = platform.CloseFile(copy.handle);
  if (error.ok()) error = closed;
  platform.CloseFile(source_file);
  if (!error.ok()) {
    copies.failed = true;
    copies.Note(Message(say::kFixCannotWrite,
                        {Arg::FileName(copy_name), Arg::SystemText(platform.ErrorText(error))}));
    return false;
  }
  return true;
}

}  // namespace

void WriteCopies(Platform& platform, CheckState& state, CheckOutcome& outcome, bool cp932_names) {
  CopiesOutcome& copies = outcome.copies;
  copies.asked = true;
  const Findings& findings = state.findings;
  std::array<std::string_view, kTableCount> copy_names{};
  const auto name_copy = [&](std::int32_t t) {
    TableState& table = TableOf(state, t);
    copy_names[static_cast<std::size_t>(t - 1)] =
        FixedCopyName(TrimTrailingBlanks(View(table.answer)), cp932_names, table.copy_name);
  };
  bool any = false;
  bool refused = false;
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
    const TableState& table = TableOf(state, t);
    if (findings.mended_in(t) == 0) continue;
    if (table.unencodable.count > 0) {
      copies.Note(Message(say::kFixUnencodable, {Arg::FileName(table.name)}));
      refused = true;
      continue;
    }
    name_copy(t);
    any = true;
  }
  // Once one table is corrected, the others lose their invisible blanks
  // and quotation marks too, so that no pupil stays apart from a corrected
  // table by them.
  for (std::int32_t t = 1; any && t <= outcome.table_count; ++t) {
    const TableState& table = TableOf(state, t);
    if (!copy_names[static_cast<std::size_t>(t - 1)].empty() || table.invisible_marks == 0 ||
        table.unencodable.count > 0) {
      continue;
    }
    name_copy(t);
  }
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
    copies.answer[static_cast<std::size_t>(t - 1)] = TableOf(state, t).name;
  }
  if (!any) {
    if (!refused) copies.Note(Message(say::kFixNothing, {}));
    return;
  }
  // A file given twice is copied once, under the name the first gives it.
  const std::array<std::string_view, kTableCount> own_names = copy_names;
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
    const std::int32_t earlier = SameFileEarlier(state, t);
    if (earlier != 0) {
      copy_names[static_cast<std::size_t>(t - 1)] =
          copy_names[static_cast<std::size_t>(earlier - 1)];
    }
  }
  // Nothing is overwritten: one existing name stops every copy.
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
    const std::string_view copy = copy_names[static_cast<std::size_t>(t - 1)];
    if (copy.empty()) continue;
    const IdentifyResult existing = platform.IdentifyPath(copy);
    if (existing.error.kind != ErrorKind::kNotFound) {
      copies.failed = true;
      copies.Note(Message(say::kFixExists, {Arg::FileName(copy)}));
      return;
    }
  }
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
    const std::string_view copy = copy_names[static_cast<std::size_t>(t - 1)];
    if (copy.empty() || SameFileEarlier(state, t) != 0) continue;  // one copy of one file
    if (!WriteCopy(platform, state, outcome, t, copy)) return;
    copies.copy[static_cast<std::size_t>(t - 1)] = copy;
    copies.Note(Message(say::kFixWritten, {Arg::FileName(copy), Arg::FileName(TableOf(state, t).name)}));
  }
  // A later table answers the copy under its own name when that name leads
  // to the copy written (./a.fixed.csv for ./a.csv).
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
    const auto at = static_cast<std::size_t>(t - 1);
    if (SameFileEarlier(state, t) == 0 || own_names[at].empty() ||
        own_names[at] == copy_names[at]) {
      continue;
    }
    const IdentifyResult own = platform.IdentifyPath(own_names[at]);
    const IdentifyResult written = platform.IdentifyPath(copy_names[at]);
    if (own.error.ok() && written.error.ok() && own.id == written.id) {
      copy_names[at] = own_names[at];
    }
  }
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
    const std::string_view copy = copy_names[static_cast<std::size_t>(t - 1)];
    if (!copy.empty()) copies.answer[static_cast<std::size_t>(t - 1)] = copy;
  }
  copies.written = true;
  copies.judgement_left = findings.causes() > findings.mended_causes();
}

}  // namespace tw::checker_internal
