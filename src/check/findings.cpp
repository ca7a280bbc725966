#include "check/findings.h"

#include "textio/bytes.h"

namespace tw {
namespace {

namespace say = phrases;

std::size_t IndexOf(say::Kind kind) { return static_cast<std::size_t>(kind); }

}  // namespace

Findings::Findings(Platform& platform, UserText& out, bool places,
                   std::span<const std::string_view> names)
    : platform_(platform), out_(out), places_(places), names_(names) {}

void Findings::Begin(say::Kind kind, bool fixable) {
  ++count_;
  if (fixable) ++fixable_;
  kind_ = kind;
}

void Findings::WritePlace(std::string_view where, std::int32_t line) {
  if (!places_) return;
  // Numbers of at most ten digits, a letter and a kind: a short line.
  FixedText<96> text;
  text.Append(count_).Append("\t").Append(where).Append("\t").Append(line).Append("\t");
  text.Append(say::kKindIds[IndexOf(kind_)]).Append("\n");
  platform_.WriteStandardOutput(text.view());
}

void Findings::ListAnswer(std::int32_t table, std::string_view answer) {
  if (!places_) return;
  // The name as given, however long.
  platform_.WriteStandardOutput("answer\t");
  platform_.WriteStandardOutput(TableLetter(table));
  platform_.WriteStandardOutput("\t");
  platform_.WriteStandardOutput(answer);
  platform_.WriteStandardOutput("\n");
}

void Findings::ListSummary(bool run_stops) {
  if (!places_) return;
  FixedText<32> text;
  text.Append("summary\t").Append(count_).Append(run_stops ? "\t1\n" : "\t0\n");
  platform_.WriteStandardOutput(text.view());
}

bool Findings::At(say::Kind kind, std::int32_t table, std::int32_t line, bool fixable,
                  bool whole_table) {
  Begin(kind, fixable);
  WritePlace(TableLetter(table), whole_table ? 0 : line);
  std::int32_t& shown = per_table_[static_cast<std::size_t>(table - 1)][IndexOf(kind)];
  if (++shown > say::kShownPerKind) return false;
  const std::string_view name = names_[static_cast<std::size_t>(table - 1)];
  if (line == 0) {
    out_.Say(say::kFilePlace, {Arg::FileName(name)});
  } else {
    out_.Say(say::kPlace, {Arg::FileName(name), line});
  }
  return true;
}

bool Findings::OverAll(say::Kind kind, bool fixable) {
  Begin(kind, fixable);
  if (++over_all_[IndexOf(kind)] > say::kShownPerKind) return false;
  if (!over_all_heading_) out_.Line(say::kOverAll);
  over_all_heading_ = true;
  out_.Say(say::kIndent);
  return true;
}

bool Findings::OfRun(say::Kind kind, bool fixable) {
  Begin(kind, fixable);
  WritePlace("-", 0);
  return true;
}

void Findings::Place(std::int32_t table, std::int32_t line) {
  WritePlace(TableLetter(table), line);
}

void Findings::SayMoreOfKinds(std::int32_t table) {
  const auto& shown = per_table_[static_cast<std::size_t>(table - 1)];
  for (std::size_t kind = 0; kind < say::kKindCount; ++kind) {
    const std::int32_t more = shown[kind] - say::kShownPerKind;
    if (more > 0) {
      out_.Line(say::kMoreOfKind, {Arg::FileName(names_[static_cast<std::size_t>(table - 1)]), more,
                                   say::kKindNames[kind]});
    }
  }
}

void Findings::SayMoreOverAll() {
  for (std::size_t kind = 0; kind < say::kKindCount; ++kind) {
    const std::int32_t more = over_all_[kind] - say::kShownPerKind;
    if (more > 0) out_.Line(say::kMoreOverAll, {more, say::kKindNames[kind]});
  }
}

}  // namespace tw
