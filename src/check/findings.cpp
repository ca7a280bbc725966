#include "check/findings.h"

#include <array>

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
  std::array<char, 96> text{};
  std::size_t size = 0;
  const auto put = [&](std::string_view piece) {
    for (const char byte : piece) {
      if (size < text.size()) text[size++] = byte;
    }
  };
  const auto put_number = [&](std::int32_t number) {
    std::array<char, 12> digits{};
    std::size_t at = digits.size();
    auto magnitude = static_cast<std::uint32_t>(number < 0 ? 0 : number);
    do {
      digits[--at] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    put(std::string_view(digits.data() + at, digits.size() - at));
  };
  put_number(count_);
  put("\t");
  put(where);
  put("\t");
  put_number(line);
  put("\t");
  put(say::kKindIds[IndexOf(kind_)]);
  put("\n");
  platform_.WriteStandardOutput(std::string_view(text.data(), size));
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
