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

// A name for the copy while it is written, beside it: nothing has it.
std::string_view PartialName(Platform& platform, std::string_view copy_name,
                             std::span<char> storage) {
  for (int number = 1; number <= 9; ++number) {
    FixedText<24> suffix;
    suffix.Append(".partial");
    if (number > 1) suffix.Append(number);
    if (copy_name.size() + suffix.view().size() > storage.size()) return {};
    std::copy(copy_name.begin(), copy_name.end(), storage.begin());
    std::copy(suffix.view().begin(), suffix.view().end(),
              storage.begin() + static_cast<std::ptrdiff_t>(copy_name.size()));
    const std::string_view name(storage.data(), copy_name.size() + suffix.view().size());
    if (platform.IdentifyPath(name).error.kind == ErrorKind::kNotFound) return name;
  }
  return {};
}

// Writes the copy of table `t` to `copy_name`, whole or not at all: under a
// name of its own until every byte is written, and removed on any failure
// (by the platform on a signal); false after saying why not.
bool WriteCopy(Platform& platform, CheckState& state, CheckOutcome& outcome, std::int32_t t,
               std::string_view copy_name) {
  TableState& table = TableOf(state, t);
  CopiesOutcome& copies = outcome.copies;
  const std::string_view partial = PartialName(platform, copy_name, state.partial_name);
  if (partial.empty()) {
    copies.failed = true;
    copies.Note(Message(say::kFixExists, {Arg::FileName(copy_name)}));
    return false;
  }
  const FileHandle source_file = OpenTable(platform, table, t, outcome);
  if (source_file == kNoFile) return false;
  // Never over anything: a name taken since it was looked at is refused.
  const OpenResult copy = platform.CreatePartialFile(partial);
  if (!copy.error.ok()) {
    copies.failed = true;
    copies.Note(
        copy.error.kind == ErrorKind::kExists
            ? Message(say::kFixExists, {Arg::FileName(copy_name)})
            : Message(say::kFixCannotWrite,
                      {Arg::FileName(copy_name), Arg::SystemText(platform.ErrorText(copy.error))}));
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
  FileBytes file(platform, source_file);
  ByteSource* source = &file;
  if (AsCsvSource::Converts(table.format)) {
    state.as_csv.Start(file, table.format, state.choices);
    source = &state.as_csv;
  }
  const TableColumns& columns = table.columns;
  const bool reorders = columns.layout == TableColumns::Layout::kOther && columns.copy_reorders;
  // Rows are corrected by their roles only where the check knows them: in
  // tallyweave's order, or put in it. Another table is only saved again (a
  // row of three cells is never filled up so that its score becomes the
  // code).
  const bool corrects = columns.is_tallyweaves() || reorders;
  const ColumnMap& map = reorders ? columns.meant : ColumnMap{};
  const CopyOrder order = reorders ? CopyOrder::Of(columns.meant) : CopyOrder{};
  state.rows.Start(*source, table.format.ends_with_ctrl_z);
  while (state.rows.Next(state.row)) {
    if (corrects) {
      const RowReading reading = ReadRow(state.row.cells, map, TableEncoding::kCp932);
      put({state.fixed.data(), FixRow(state.row, reading, map, order, state.fixed)});
    } else {
      // As it stands, the line breaks in a cell as CR LF too.
      std::string_view text = state.row.text;
      for (std::size_t end = text.find('\n'); end != std::string_view::npos;
           end = text.find('\n')) {
        put(text.substr(0, end));
        put("\r\n");
        text.remove_prefix(end + 1);
      }
      put(text);
    }
    put("\r\n");
  }
  if (!state.rows.error().ok()) error = state.rows.error();
  if (error.ok() && pending > 0) {
    error = platform.WriteFile(copy.handle, {state.copy_buffer.data(), pending}).error;
  }
  const SysError closed = platform.CloseFile(copy.handle);
  if (error.ok()) error = closed;
  platform.CloseFile(source_file);
  if (error.ok()) error = platform.PublishFile(partial, copy_name);
  if (!error.ok()) {
    platform.RemoveFile(partial);
    copies.failed = true;
    copies.Note(error.kind == ErrorKind::kExists
                    ? Message(say::kFixExists, {Arg::FileName(copy_name)})
                    : Message(say::kFixCannotWrite, {Arg::FileName(copy_name),
                                                     Arg::SystemText(platform.ErrorText(error))}));
    return false;
  }
  return true;
}

}  // namespace

namespace {

// The tables a corrected copy is made of: those with findings that a copy
// mends and, once there is one, those whose pupils carry what a copy drops
// (blanks at the ends, quotation marks), so that no pupil stays apart from
// a corrected table by them. A file given twice is copied once.
TableSet TablesToCopy(const CheckState& state, CheckOutcome& outcome, bool& refused) {
  const Findings& findings = state.findings;
  TableSet copied = 0;
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
    const TableState& table = state.tables[static_cast<std::size_t>(t - 1)];
    if (findings.mended_in(t) == 0) continue;
    if (table.unencodable.count > 0) {
      outcome.copies.Note(Message(say::kFixUnencodable, {Arg::FileName(table.name)}));
      refused = true;
      continue;
    }
    copied |= TableBit(t);
  }
  for (std::int32_t t = 1; copied != 0 && t <= outcome.table_count; ++t) {
    const TableState& table = state.tables[static_cast<std::size_t>(t - 1)];
    if (table.invisible_marks > 0 && table.unencodable.count == 0) copied |= TableBit(t);
  }
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
    if (SameFileEarlier(state, t) != 0) copied &= static_cast<TableSet>(~TableBit(t));
  }
  return copied;
}

// Names the copies: beside each table, no longer than an answer, and none
// the name of another copy or of a table. False, after saying which table,
// when a name would not fit.
bool NameCopies(CheckState& state, CheckOutcome& outcome, TableSet copied, bool cp932_names,
                std::array<std::string_view, kTableCount>& names) {
  constexpr int kChoices = 9;
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
    if ((copied & TableBit(t)) == 0) continue;
    TableState& table = TableOf(state, t);
    const std::string_view path = AnsweredFileName(table.answer);
    std::string_view name;
    for (int number = 1; number <= kChoices && name.empty(); ++number) {
      const std::string_view choice = FixedCopyName(path, cp932_names, table.copy_name, number);
      if (choice.empty() || choice.size() > kFileNameLength) break;
      const bool taken =
          std::any_of(names.begin(), names.end(),
                      [&](std::string_view n) { return n == choice; }) ||
          std::any_of(state.tables.begin(), state.tables.begin() + outcome.table_count,
                      [&](const TableState& other) { return other.name == choice; });
      if (!taken) name = choice;
    }
    if (name.empty()) {
      outcome.copies.failed = true;
      outcome.copies.Note(Message(say::kFixNameTooLong, {Arg::FileName(table.name)}));
      return false;
    }
    names[static_cast<std::size_t>(t - 1)] = name;
  }
  return true;
}

// The run over the answers must not write its report over a table that a
// copy stands in for: the report's name is formed from table A's answer,
// which a copy may change, and the table is no longer answered, so the run
// no longer stops at it. (A table answered as it is that the report names
// stops the run, and has a finding of its own.)
bool ReportSparesTables(Platform& platform, CheckState& state, CheckOutcome& outcome) {
  FileNameBuffer answer;
  answer.fill(' ');
  const std::string_view first = outcome.copies.answer[0];
  first.copy(answer.data(), std::min(first.size(), kFileNameLength));
  const std::size_t dot = FirstOccurrence(View(answer), ".");
  if (dot == 0) return true;
  state.report_name = ReportNameOf(answer, dot);
  const IdentifyResult report = platform.IdentifyPath(state.report_name.view());
  if (!report.error.ok()) return true;
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
    const TableState& table = TableOf(state, t);
    if (!table.identified || !(table.id == report.id)) continue;
    if (outcome.copies.answer[static_cast<std::size_t>(t - 1)] == table.name) continue;
    outcome.copies.failed = true;
    outcome.copies.Note(Message(say::kFixWouldReplace,
                                {Arg::FileName(state.report_name.view()),
                                 Arg::ProgramText(TableLetter(t)), Arg::FileName(table.name)}));
    return false;
  }
  return true;
}

}  // namespace

void WriteCopies(Platform& platform, CheckState& state, CheckOutcome& outcome, bool cp932_names) {
  CopiesOutcome& copies = outcome.copies;
  copies.asked = true;
  const Findings& findings = state.findings;
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
    copies.answer[static_cast<std::size_t>(t - 1)] = TableOf(state, t).name;
  }
  bool refused = false;
  const TableSet copied = TablesToCopy(state, outcome, refused);
  if (copied == 0) {
    if (!refused) copies.Note(Message(say::kFixNothing, {}));
    return;
  }
  std::array<std::string_view, kTableCount> copy_names{};
  if (!NameCopies(state, outcome, copied, cp932_names, copy_names)) return;
  // Nothing is overwritten: one existing name stops every copy.
  for (const std::string_view copy : copy_names) {
    if (copy.empty()) continue;
    if (platform.IdentifyPath(copy).error.kind != ErrorKind::kNotFound) {
      copies.failed = true;
      copies.Note(Message(say::kFixExists, {Arg::FileName(copy)}));
      return;
    }
  }
  // The answers: each table's copy, and for a file given twice, its copy
  // under the name the table gives it when that name leads to it (else the
  // copy's own name).
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
    const auto at = static_cast<std::size_t>(t - 1);
    const std::int32_t earlier = SameFileEarlier(state, t);
    const std::string_view copy =
        copy_names[static_cast<std::size_t>((earlier != 0 ? earlier : t) - 1)];
    if (!copy.empty()) copies.answer[at] = copy;
  }
  if (!ReportSparesTables(platform, state, outcome)) return;
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
    const std::string_view copy = copy_names[static_cast<std::size_t>(t - 1)];
    if (copy.empty()) continue;
    if (!WriteCopy(platform, state, outcome, t, copy)) return;
    copies.copy[static_cast<std::size_t>(t - 1)] = copy;
    copies.Note(
        Message(say::kFixWritten, {Arg::FileName(copy), Arg::FileName(TableOf(state, t).name)}));
  }
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
    const std::int32_t earlier = SameFileEarlier(state, t);
    if (earlier == 0) continue;
    const auto at = static_cast<std::size_t>(t - 1);
    const std::string_view copy = copy_names[static_cast<std::size_t>(earlier - 1)];
    if (copy.empty()) continue;
    // The table's own name for the copy, when that leads to the same file.
    TableState& table = TableOf(state, t);
    const std::string_view own =
        FixedCopyName(AnsweredFileName(table.answer), cp932_names, table.copy_name);
    if (own.empty() || own == copy || own.size() > kFileNameLength) continue;
    const IdentifyResult own_file = platform.IdentifyPath(own);
    const IdentifyResult written = platform.IdentifyPath(copy);
    if (own_file.error.ok() && written.error.ok() && own_file.id == written.id)
      copies.answer[at] = own;
  }
  copies.written = true;
  copies.judgement_left = findings.causes() > findings.mended_causes();
}

}  // namespace tw::checker_internal
