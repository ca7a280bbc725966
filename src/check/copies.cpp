// Corrected copies of the tables, written beside them under new names and
// never over a file; and the question whether to write them.
#include <algorithm>

#include "check/checker.h"
#include "check/names.h"
#include "textio/bytes.h"

namespace tw::checker_internal {

bool Checker::WriteCopy(std::int32_t t, std::string_view copy_name) {
  TableState& table = Table(t);
  const FileHandle source = OpenTable(t);
  if (source == kNoFile) return false;
  // Never over anything: a name taken since it was looked at is refused.
  const OpenResult copy = platform_.CreateNewFile(copy_name);
  if (copy.error.kind == ErrorKind::kExists) {
    out_.Line(say::kFixExists, {Arg::FileName(copy_name)});
    platform_.CloseFile(source);
    return false;
  }
  if (!copy.error.ok()) {
    out_.Line(say::kFixCannotWrite,
              {Arg::FileName(copy_name), Arg::SystemText(platform_.ErrorText(copy.error))});
    platform_.CloseFile(source);
    return false;
  }
  std::size_t pending = 0;
  SysError error;
  const auto put = [&](std::string_view bytes) {
    while (!bytes.empty() && error.ok()) {
      if (pending == state_.copy_buffer.size()) {
        error = platform_.WriteFile(copy.handle, {state_.copy_buffer.data(), pending}).error;
        pending = 0;
      }
      const std::size_t kept = std::min(bytes.size(), state_.copy_buffer.size() - pending);
      std::copy_n(bytes.begin(), kept,
                  state_.copy_buffer.begin() + static_cast<std::ptrdiff_t>(pending));
      pending += kept;
      bytes.remove_prefix(kept);
    }
  };
  ColumnMap columns;
  state_.rows.Start(platform_, source, table.survey);
  while (state_.rows.Next(state_.row)) {
    const RowReading reading = ReadRow(state_.row.cells, columns, table.encoding);
    if (reading.kind == RowKind::kHeader && reading.names_columns) columns = reading.columns;
    const FixedRow fixed = FixRow(state_.row, reading, columns, table.encoding, state_.fixed);
    put({state_.fixed.data(), fixed.size});
    put("\r\n");
  }
  if (!state_.rows.error().ok()) error = state_.rows.error();
  if (error.ok() && pending > 0) {
    error = platform_.WriteFile(copy.handle, {state_.copy_buffer.data(), pending}).error;
  }
  const SysError closed = platform_.CloseFile(copy.handle);
  if (error.ok()) error = closed;
  platform_.CloseFile(source);
  if (!error.ok()) {
    out_.Line(say::kFixCannotWrite,
              {Arg::FileName(copy_name), Arg::SystemText(platform_.ErrorText(error))});
    return false;
  }
  return true;
}

// The earlier table that is the same file as table `t`, 0 when none.
std::int32_t Checker::SameFileEarlier(std::int32_t t) {
  const TableState& table = Table(t);
  for (std::int32_t earlier = 1; earlier < t; ++earlier) {
    const TableState& other = Table(earlier);
    if (table.identified && other.identified && table.id == other.id) return earlier;
  }
  return 0;
}

bool Checker::WriteCopies() {
  const bool cp932_names = cp932_names_;
  std::array<std::string_view, kTableCount> copy_names{};
  bool any = false;
  bool refused = false;
  for (std::int32_t t = 1; t <= table_count_; ++t) {
    TableState& table = Table(t);
    if (table.utf8_names && table.unencodable_count > 0) {
      out_.Say(say::kFixUnencodable, {Arg::FileName(table.name)});
      SayUnencodable(t);
      refused = true;
      continue;
    }
    if (table.fixable_findings == 0) continue;
    copy_names[static_cast<std::size_t>(t - 1)] =
        FixedCopyName(TrimTrailingBlanks(View(table.answer)), cp932_names,
                      state_.copy_names[static_cast<std::size_t>(t - 1)]);
    any = true;
  }
  // Once one table is corrected, the others lose their invisible blanks
  // and quotation marks too, so that no pupil stays apart from a corrected
  // table by them.
  for (std::int32_t t = 1; any && t <= table_count_; ++t) {
    TableState& table = Table(t);
    auto& copy = copy_names[static_cast<std::size_t>(t - 1)];
    if (!copy.empty() || table.invisible_marks == 0 || table.unencodable_count > 0) continue;
    copy = FixedCopyName(TrimTrailingBlanks(View(table.answer)), cp932_names,
                         state_.copy_names[static_cast<std::size_t>(t - 1)]);
  }
  if (!any) {
    if (!refused) out_.Line(say::kFixNothing);
    return true;
  }
  // A file given twice is copied once, under the name the first gives it.
  const std::array<std::string_view, kTableCount> own_names = copy_names;
  for (std::int32_t t = 1; t <= table_count_; ++t) {
    const std::int32_t earlier = SameFileEarlier(t);
    if (earlier != 0) {
      copy_names[static_cast<std::size_t>(t - 1)] =
          copy_names[static_cast<std::size_t>(earlier - 1)];
    }
  }
  // Nothing is overwritten: one existing name stops every copy.
  for (std::int32_t t = 1; t <= table_count_; ++t) {
    const std::string_view copy = copy_names[static_cast<std::size_t>(t - 1)];
    if (copy.empty()) continue;
    const IdentifyResult existing = platform_.IdentifyPath(copy);
    if (existing.error.kind != ErrorKind::kNotFound) {
      out_.Line(say::kFixExists, {Arg::FileName(copy)});
      return false;
    }
  }
  for (std::int32_t t = 1; t <= table_count_; ++t) {
    const std::string_view copy = copy_names[static_cast<std::size_t>(t - 1)];
    if (copy.empty() || SameFileEarlier(t) != 0) continue;  // one copy of one file
    if (!WriteCopy(t, copy)) return false;
    out_.Line(say::kFixWritten, {Arg::FileName(copy), Arg::FileName(Table(t).name)});
  }
  // A later table answers the copy under its own name when that name leads
  // to the copy written (./a.fixed.csv for ./a.csv).
  for (std::int32_t t = 1; t <= table_count_; ++t) {
    const auto at = static_cast<std::size_t>(t - 1);
    if (SameFileEarlier(t) == 0 || own_names[at].empty() || own_names[at] == copy_names[at]) {
      continue;
    }
    const IdentifyResult own = platform_.IdentifyPath(own_names[at]);
    const IdentifyResult written = platform_.IdentifyPath(copy_names[at]);
    if (own.error.ok() && written.error.ok() && own.id == written.id)
      copy_names[at] = own_names[at];
  }
  out_.Line(say::kFixAnswers);
  for (std::int32_t t = 1; t <= table_count_; ++t) {
    const std::string_view copy = copy_names[static_cast<std::size_t>(t - 1)];
    const std::string_view answer = copy.empty() ? Table(t).name : copy;
    out_.Line(say::kFixAnswer, {Arg::ProgramText(TableLetter(t)), Arg::FileName(answer)});
    findings_->ListAnswer(t, answer);
  }
  if (findings_->count() > findings_->fixable()) out_.Line(say::kFixLeft);
  return true;
}

bool Checker::AskToFix() {
  out_.EndLine();
  out_.Say(say::kFixQuestion);
  out_.Flush();
  std::array<char, 80> storage;
  LineReader console(storage);
  ConsoleSource source(platform_);
  LineBuffer answer;
  const LineRead read = console.ReadLine(source, answer);
  return read.outcome == ReadOutcome::kLine && (answer[0] == 'y' || answer[0] == 'Y');
}

}  // namespace tw::checker_internal
