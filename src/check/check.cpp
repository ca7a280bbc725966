#include "check/check.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check/checker.h"
#include "textio/bytes.h"

namespace tw {
namespace checker_internal {

CheckState& State() {
  static CheckState state;
  return state;
}

int Checker::Run(std::span<const std::string_view> tables, bool fix, bool ask,
                 CheckSummary* summary) {
  state_.counters = RunCounters{};
  table_count_ = static_cast<std::int32_t>(tables.size());
  for (std::size_t t = 0; t < tables.size(); ++t) {
    TableState& table = state_.tables[t];
    table = TableState{};
    table.name = tables[t];
    names_[t] = tables[t];
    // The answer buffer of tallyweave: the name cut to 128 bytes, blanks after it.
    table.answer.fill(' ');
    tables[t].copy(table.answer.data(), std::min(tables[t].size(), kFileNameLength));
  }
  Findings findings(platform_, out_, places_, std::span(names_.data(), tables.size()));
  findings_ = &findings;
  for (std::int32_t t = 1; t <= table_count_; ++t) {
    if (!ReadTable(t)) return kCheckCannotRun;
  }
  CheckKeys();
  CheckSplits();
  findings.SayMoreOverAll();
  CheckReportName();
  if (run_stops_) {
    out_.Line(say::kTotalsStopped, {stored_, state_.index.key_count()});
    out_.Line(say::kRunStops);
  } else {
    out_.Line(say::kTotals, {stored_, state_.index.key_count()});
  }
  if (findings.count() == 0) {
    out_.Line(say::kClean);
  } else {
    // The verdict stands last, where the page looks for it.
    if (findings.fixable() > 0 && !fix) out_.Line(say::kFixableCount, {findings.fixable()});
    out_.Line(say::kFindingCount, {findings.count()});
  }
  if (!fix && ask && findings.fixable() > 0) fix = AskToFix();
  bool copies_written = true;
  if (fix) copies_written = WriteCopies();
  findings.ListSummary(run_stops_);
  if (summary != nullptr) {
    summary->table_count = table_count_;
    for (std::size_t t = 0; t < static_cast<std::size_t>(table_count_); ++t) {
      summary->lines[t] = state_.tables[t].lines;
      summary->records[t] = state_.counters.ntab[t];
      summary->passed_over[t] = state_.tables[t].passed_over;
    }
    summary->total = stored_;
    summary->examinees = state_.index.key_count();
    summary->run_stops = run_stops_;
    summary->findings = findings.count();
    summary->fixable = findings.fixable();
  }
  findings_ = nullptr;
  if (!copies_written) return kCheckCannotRun;
  return findings.count() == 0 ? kCheckClean : kCheckFindings;
}

}  // namespace checker_internal

namespace {

using checker_internal::Checker;
using checker_internal::ConsoleSource;
namespace say = phrases;

struct Options {
  bool help = false;
  bool version = false;
  bool english = false;
  bool fix = false;
  bool places = false;
  bool encoding_given = false;
  TextEncoding encoding = TextEncoding::kUtf8;
  std::array<std::string_view, kTableCount + 1> tables{};
  std::size_t table_count = 0;
  std::string_view bad_option;
};

Options ParseOptions(std::span<const std::string_view> arguments) {
  Options options;
  bool only_names = false;
  for (const std::string_view argument : arguments) {
    if (!only_names && argument.starts_with("-") && argument.size() > 1) {
      if (argument == "--") {
        only_names = true;
      } else if (argument == "--help" || argument == "-h") {
        options.help = true;
      } else if (argument == "--version") {
        options.version = true;
      } else if (argument == "--english") {
        options.english = true;
      } else if (argument == "--fix") {
        options.fix = true;
      } else if (argument == "--places") {
        options.places = true;
      } else if (argument == "--encoding=utf8" || argument == "--encoding=utf-8") {
        options.encoding_given = true;
        options.encoding = TextEncoding::kUtf8;
      } else if (argument == "--encoding=cp932" || argument == "--encoding=sjis") {
        options.encoding_given = true;
        options.encoding = TextEncoding::kCp932;
      } else if (options.bad_option.empty()) {
        options.bad_option = argument;
      }
      continue;
    }
    if (options.table_count < options.tables.size()) options.tables[options.table_count] = argument;
    ++options.table_count;
  }
  return options;
}

int CheckWith(Platform& platform, PersonConsole& person, const Options& options, UserText& out,
              CheckSummary* summary) {
  if (!options.bad_option.empty()) {
    out.Line(say::kUnknownOption, {Arg::FileName(options.bad_option)});
    out.Line(say::kUsage);
    return kCheckCannotRun;
  }
  if (options.help) {
    out.Line(say::kUsage);
    out.EndLine();
    out.Line(say::kHelp);
    return kCheckClean;
  }
  if (options.version) {
    out.Line(say::kVersion);
    return kCheckClean;
  }
  if (options.table_count == 0 || options.table_count > kTableCount) {
    out.Line(options.table_count == 0 ? say::kNoTables : say::kTooManyTables);
    out.Line(say::kUsage);
    return kCheckCannotRun;
  }
  const auto tables = std::span(options.tables.data(), options.table_count);
  if (options.places) out.Mute();
  Checker checker(platform, out, options.places, person.FileNameEncoding() == TextEncoding::kCp932);
  // In a console window of its own, dropped files say nothing of --fix:
  // the user is asked.
  const bool ask = person.OwnsConsoleWindow() && !options.places;
  return checker.Run(tables, options.fix, ask, summary);
}

}  // namespace

int RunCheck(Platform& platform, PersonConsole& person, std::span<const std::string_view> arguments,
             CheckSummary* summary) {
  const Options options = ParseOptions(arguments);
  const TextEncoding encoding =
      options.encoding_given ? options.encoding : person.UserTextEncoding();
  int status = kCheckClean;
  {
    UserText out(platform, person, encoding, person.FileNameEncoding(), options.english,
                 /*as_bytes=*/options.encoding_given);
    status = CheckWith(platform, person, options, out, summary);
    if (person.OwnsConsoleWindow()) {
      out.EndLine();
      out.Say(say::kPressReturn);
    }
  }
  if (person.OwnsConsoleWindow()) {
    // Read with the same reader as everything else; how the wait ends does
    // not matter.
    std::array<char, 80> storage;
    LineReader console(storage);
    ConsoleSource source(platform);
    console.WaitForReturn(source);
  }
  return status;
}

}  // namespace tw
