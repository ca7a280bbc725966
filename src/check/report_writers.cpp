/*
 * Turns one CheckOutcome into three forms: sentences for a person, tab-separated lines for
 * scripts, and a single JSON object for a front end. The outcome is only read here. Its arrays
 * keep a limited number of findings and places beside full counts, so a writer lists what was kept
 * and then says how many more there are. The JSON form runs PersonReport over an escaping sink for
 * its "detail" and "moreText" strings, so a change to WriteFindingDetail or WriteMore changes the
 * JSON as well. Tables are numbered from 1 while the arrays start at 0, hence the many `t - 1`.
 */
#include "check/report_writers.h"

#include <algorithm>
#include <array>

#include "check/phrases.h"
#include "encoding/cp932_decode.h"
#include "textio/bytes.h"

namespace tw {
namespace {

namespace say = phrases;

// Findings of one cause at lines shown whole in a table; the rest are
// listed by their lines.
constexpr std::int32_t kLinesShown = 3;

// `table` must be at least 1: a 0, which PlaceFound and JsonWriter::Letter accept as "no table",
// would wrap to a huge index here.
std::string_view NameOf(const CheckOutcome& outcome, std::int32_t table) {
  return outcome.tables[static_cast<std::size_t>(table - 1)].name;
}

// `storage` has to live until Say returns, because the arguments handed to Say are laid out in it.
void SayMessage(UserText& out, const Message& message) {
  std::array<Arg, Message::kMaxArgs> storage;
  out.Say(message.phrase(), message.Args(storage));
}

}  // namespace

// ---------------------------------------------------------------------------
// For a person.

void PersonReport::WriteFindings(const CheckOutcome& outcome) {
  // An incomplete outcome ends with the problem itself: no over-all findings, report name or
  // verdict are written, since these speak of all the tables together.
  if (!outcome.complete()) {
    // The tables read before the one that could not be, and that one.
    for (std::int32_t t = 1; t <= outcome.problem_table; ++t) {
      // The problem table gets its heading even when it was not read, so that the message below it
      // has a place; WriteTable stops after the heading in that case.
      if (outcome.tables[static_cast<std::size_t>(t - 1)].read || t == outcome.problem_table) {
        WriteTable(outcome, t);
      }
    }
    SayMessage(out_, outcome.problem);
    out_.EndLine();
    return;
  }
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) WriteTable(outcome, t);
  // The heading waits for the first over-all group, so a run without such groups shows no empty
  // section.
  bool heading = false;
  for (const FindingGroup& group : outcome.findings->groups()) {
    if (group.scope() != Scope::kOverAll) continue;
    if (!heading) out_.Line(say::kOverAll);
    heading = true;
    WriteGroup(outcome, group);
  }
  WriteReportName(outcome);
  WriteVerdict(outcome);
}

// Writes a table in three passes: findings on the table as a whole, then single lines merged from
// all causes in line order, then a summary of what is left for each cause. A cause with 5 findings
// kept out of 12 shows 3 among the lines, and its summary speaks of the other 9.
void PersonReport::WriteTable(const CheckOutcome& outcome, std::int32_t table) {
  const TableOutcome& shown = outcome.tables[static_cast<std::size_t>(table - 1)];
  out_.Line(say::kTableHeading, {Arg::ProgramText(TableLetter(table)), Arg::FileName(shown.name)});
  // This return comes before the first use of `outcome.findings`, so an unread table needs no
  // findings at all.
  if (!shown.read) return;
  const std::span<const FindingGroup> groups = outcome.findings->groups();
  std::array<std::size_t, Findings::kMaxGroups> order;
  const std::size_t count = outcome.findings->TableOrder(table, order);
  // How the table was saved and what its columns mean, first.
  std::size_t g = 0;
  // Relies on TableOrder putting the groups of table scope first. `g` stays at the first group
  // after them, and both later passes start there; a table group further back would be written as
  // if it were a line.
  for (; g < count && groups[order[g]].scope() == Scope::kTable; ++g) {
    WriteGroup(outcome, groups[order[g]]);
  }
  // Then its lines in order, whatever their causes, and last, for each
  // cause, the lines like them.
  std::array<const ShownFinding*, Findings::kMaxGroups * FindingGroup::kShownWhole> lines;
  // Counts the filled entries of `lines`; the rest of the array is uninitialized, so the sort and
  // the loop after it must stop here.
  std::size_t line_count = 0;
  for (std::size_t l = g; l < count; ++l) {
    const FindingGroup& group = groups[order[l]];
    for (std::int32_t f = 0; f < std::min(group.shown_count, kLinesShown); ++f) {
      lines[line_count++] = &group.shown[static_cast<std::size_t>(f)];
    }
  }
  // Two findings on one line are ordered by address. They lie in one contiguous run of groups, so
  // the earlier group comes first, and within a group the earlier finding; the output is the same
  // on every run although std::sort is not stable.
  std::sort(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(line_count),
            [](const ShownFinding* a, const ShownFinding* b) {
              return a->finding.line < b->finding.line ||
                     (a->finding.line == b->finding.line && a < b);
            });
  for (std::size_t l = 0; l < line_count; ++l) WriteFinding(outcome, Scope::kLine, *lines[l]);
  // Passes the same limit as the loop that gathered `lines`. With a different number, findings
  // would be missing from both passes or counted in both.
  for (std::size_t l = g; l < count; ++l) WriteMore(outcome, groups[order[l]], kLinesShown);
  if (IsBinary(shown.format)) return;  // no lines to count
  out_.Line(say::kTableCounts, {shown.lines, shown.records, shown.passed_over});
}

// Unlike WriteTable, this shows every finding kept whole, not just the first kLinesShown, and so
// tells WriteMore to start after shown_count.
void PersonReport::WriteGroup(const CheckOutcome& outcome, const FindingGroup& group) {
  for (std::int32_t f = 0; f < group.shown_count; ++f) {
    WriteFinding(outcome, group.scope(), group.shown[static_cast<std::size_t>(f)]);
  }
  WriteMore(outcome, group, group.shown_count);
}

// The scope decides what stands before the message: file and line, file alone, an indent, or
// nothing. It is a parameter because a Finding reached through WriteTable's merged list no longer
// has its group at hand.
void PersonReport::WriteFinding(const CheckOutcome& outcome, Scope scope,
                                const ShownFinding& shown) {
  const Finding& finding = shown.finding;
  {
    switch (scope) {
      case Scope::kLine:
        out_.Say(say::kPlace, {Arg::FileName(NameOf(outcome, finding.table)), finding.line});
        break;
      case Scope::kTable:
        out_.Say(say::kFilePlace, {Arg::FileName(NameOf(outcome, finding.table))});
        break;
      case Scope::kOverAll:
        out_.Say(say::kIndent);
        break;
      case Scope::kRun:
        break;
    }
    SayMessage(out_, finding.message);
    out_.EndLine();
    WriteFindingDetail(outcome, scope, shown);
  }
}

// Writes the lines under a finding's message. It is separate from WriteFinding so that the JSON
// writer can ask for these lines without the place and the message.
void PersonReport::WriteFindingDetail(const CheckOutcome& outcome, Scope scope,
                                      const ShownFinding& shown) {
  const Finding& finding = shown.finding;
  if (finding.columns != nullptr) WriteColumns(*finding.columns);
  if (finding.characters != nullptr && finding.characters->count > 0) {
    out_.Say(say::kListIndent);
    out_.Say(say::kNoCp932Form);
    WriteCharacters(*finding.characters);
  }
  // Only an over-all finding lists its places; for the scopes of a table or a line, WriteFinding
  // has already named the place in front of the message.
  if (scope == Scope::kOverAll) WritePlaces(outcome, shown);
}

// The places of a finding over several lines, as "a.csv line 3, b.csv line 5".
void PersonReport::WritePlaces(const CheckOutcome& outcome, const ShownFinding& shown) {
  // place_count may exceed the room in `places`, so it must not be used as the loop's bound. With
  // 12 places counted and room for 8, eight are listed and the end of the line says 4 more.
  const auto listed =
      std::min<std::int32_t>(shown.place_count, static_cast<std::int32_t>(shown.places.size()));
  for (std::int32_t p = 0; p < listed; ++p) {
    const Place& place = shown.places[static_cast<std::size_t>(p)];
    out_.Say(p == 0 ? say::kListIndent : say::kListSeparator);
    out_.Say(say::kPlaceInList, {Arg::FileName(NameOf(outcome, place.table)), place.line});
    if (place.blank_ends) out_.Say(say::kSplitBlank);
    if (place.quotes) out_.Say(say::kSplitQuotes);
  }
  if (shown.place_count > listed) out_.Say(say::kListMore, {shown.place_count - listed});
  out_.EndLine();
}

// The findings of the group after the first `shown` of it: their lines
// (over all tables, their first places), a few of them, and how many.
void PersonReport::WriteMore(const CheckOutcome& outcome, const FindingGroup& group,
                             std::int32_t shown) {
  // WriteTable passes kLinesShown whatever the size of the group. For a group with 1 finding kept,
  // 3 becomes 1; without this the finding count would be reduced by findings that were never
  // shown.
  shown = std::min(shown, group.shown_count);
  // Counts from all findings of the group, not from the places kept, so it stays right when the
  // arrays were too small.
  const std::int32_t more = group.findings() - shown;
  if (more <= 0) return;
  const bool over_all = group.scope() == Scope::kOverAll;
  out_.Say(say::kMoreLikeThis, {more, InfoOf(group.first().kind).name});
  // The places of those kept whole but not shown, then of the rest.
  std::array<Place, FindingGroup::kShownWhole + FindingGroup::kListedMore> places;
  std::size_t count = 0;
  for (std::int32_t f = shown; f < group.shown_count; ++f) {
    places[count++] = group.shown[static_cast<std::size_t>(f)].places[0];
  }
  // more_count can pass the size of `more`; only the entries that fit were kept and may be read.
  const auto kept =
      std::min<std::int32_t>(group.more_count, static_cast<std::int32_t>(group.more.size()));
  for (std::int32_t m = 0; m < kept; ++m) places[count++] = group.more[static_cast<std::size_t>(m)];
  // `places` can hold more than kListedMore, since whole findings not shown are put in front of
  // the kept places. The list is cut here to one length for every group.
  const std::size_t listed = std::min(count, FindingGroup::kListedMore);
  for (std::size_t p = 0; p < listed; ++p) {
    if (p > 0) out_.Say(say::kListSeparator);
    if (over_all) {
      out_.Say(say::kPlaceInList,
               {Arg::FileName(NameOf(outcome, places[p].table)), places[p].line});
    } else {
      out_.Say(say::kLineNumber, {places[p].line});
    }
  }
  // Covers both the places cut above and those never kept. With 37 more findings and 10 listed, it
  // says 27.
  if (more > static_cast<std::int32_t>(listed)) {
    out_.Say(say::kListMore, {more - static_cast<std::int32_t>(listed)});
  }
  out_.Line(say::kEndOfList);
}

// Writes a line for each role with two columns side by side: the one taken and the one meant. Both
// are judged against the same column count.
void PersonReport::WriteColumns(const ColumnRoles& roles) {
  // kNoColumn is tested first, before the value is used as a number. Columns count from 0 inside
  // and from 1 for the reader: in a table of 3 columns, index 3 is named as column 4 and said to
  // be missing, while index 2 is column 3 and is shown with its title or value.
  const auto title = [](const ColumnTitle& column, std::int32_t columns) -> Message {
    if (column.column == kNoColumn) return Message(say::kNoSuchColumn, {});
    const std::int64_t number = column.column + 1;
    if (column.column >= columns) return Message(say::kColumnMissing, {number});
    return Message(column.from_header ? say::kColumnTitled : say::kColumnValue,
                   {number, Arg::TableBytes(column.view(), false)});
  };
  for (std::size_t r = 0; r < kRoleCount; ++r) {
    out_.Say(say::kListIndent);
    out_.Say(say::kRoleNames[r]);
    out_.Say(say::kRoleTaken);
    SayMessage(out_, title(roles.taken[r], roles.columns));
    out_.Say(say::kRoleMeant);
    SayMessage(out_, title(roles.meant[r], roles.columns));
    out_.EndLine();
  }
}

// Continues the line its caller began and ends it, so nothing else may be said on that line
// afterwards.
void PersonReport::WriteCharacters(const UnencodableCharacters& characters) {
  const auto listed = std::min<std::int32_t>(
      characters.count, static_cast<std::int32_t>(UnencodableCharacters::kListed));
  for (std::int32_t c = 0; c < listed; ++c) {
    // Four bytes are the longest UTF-8 form of a code point; `length` tells how many of them are
    // used, and there is no closing zero.
    char utf8[4];
    const std::size_t length = EncodeUtf8(characters.code_point[static_cast<std::size_t>(c)], utf8);
    out_.Say(c == 0 ? say::kSpace : say::kListSeparator);
    out_.Say(say::kCharacterAtLine,
             {Arg::TableBytes({utf8, length}, true), characters.line[static_cast<std::size_t>(c)]});
  }
  if (characters.count > listed) out_.Say(say::kListMore, {characters.count - listed});
  out_.EndLine();
}

// Writes the report's name, when one was formed, and then the findings of run scope. The second
// part does not depend on the first: a name that could not be formed is explained by just such a
// finding.
void PersonReport::WriteReportName(const CheckOutcome& outcome) {
  const ReportNameOutcome& report = outcome.report;
  if (report.formed) {
    // file_start is where the file's own name begins, and 0 means there is no folder. For
    // "out/a.csv" it is 4, which gives the file "a.csv" and the folder "out/".
    if (report.file_start == 0) {
      out_.Line(say::kReportIs, {Arg::FileName(report.name)});
    } else {
      out_.Line(say::kReportIsIn, {Arg::FileName(report.name.substr(report.file_start)),
                                   Arg::FileName(report.name.substr(0, report.file_start))});
    }
    if (report.odd) {
      out_.Line(say::kOddReportName,
                {Arg::FileName(report.name), report.hidden ? say::kHiddenFile : say::kNothing});
    }
    if (report.replaces) out_.Line(say::kReportReplaces);
  }
  for (const FindingGroup& group : outcome.findings->groups()) {
    if (group.scope() == Scope::kRun) WriteGroup(outcome, group);
  }
}

// Says first how far the run would get, with the totals, and then how many findings there are. The
// switch has no default, so a compiler that checks enums can point out a new StopPhase left
// without words.
void PersonReport::WriteVerdict(const CheckOutcome& outcome) {
  const Findings& findings = *outcome.findings;
  const StopPoint& stop = outcome.stop;
  switch (stop.phase) {
    case StopPhase::kNone:
      // The rows of the report, where the tables as they are give them.
      out_.Line(outcome.report_rows == outcome.examinees ? say::kTotals : say::kTotalsStopped,
                {outcome.records, outcome.examinees});
      break;
    case StopPhase::kBeforeTables:
      out_.Line(say::kTotalsStopped, {outcome.records, outcome.examinees});
      out_.Line(say::kRunStopsBefore);
      break;
    case StopPhase::kOpening:
      out_.Line(say::kTotalsStopped, {outcome.records, outcome.examinees});
      out_.Line(say::kRunStopsOpening, {Arg::ProgramText(TableLetter(stop.table))});
      break;
    case StopPhase::kReading:
      out_.Line(say::kTotalsStopped, {outcome.records, outcome.examinees});
      if (stop.line == 0) {
        out_.Line(say::kRunStopsReading, {Arg::FileName(NameOf(outcome, stop.table))});
      } else {
        out_.Line(say::kRunStopsAt, {Arg::FileName(NameOf(outcome, stop.table)), stop.line});
      }
      break;
    case StopPhase::kMerging:
      out_.Line(say::kTotalsStopped, {outcome.records, outcome.examinees});
      out_.Line(say::kRunStopsMerging);
      break;
  }
  if (findings.causes() == 0) {
    out_.Line(say::kClean);
    return;
  }
  // The offer of corrected copies is left out when they were already asked for; WriteCopies then
  // tells what became of them.
  if (findings.mended_causes() > 0 && !outcome.copies.asked) {
    out_.Line(say::kFixableCount, {findings.mended_causes()});
  }
  out_.Line(say::kFindingCount, {findings.causes(), findings.places()});
}

// Notes are written whether or not the copies were, since they are the only word on copies that
// failed. The answers to type follow only when the copies exist.
void PersonReport::WriteCopies(const CheckOutcome& outcome) {
  const CopiesOutcome& copies = outcome.copies;
  if (!copies.asked) return;
  for (std::size_t n = 0; n < copies.note_count; ++n) {
    SayMessage(out_, copies.notes[n]);
    out_.EndLine();
  }
  if (!copies.written) return;
  out_.Line(say::kFixAnswers);
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
    out_.Line(say::kFixAnswer, {Arg::ProgramText(TableLetter(t)),
                                Arg::FileName(copies.answer[static_cast<std::size_t>(t - 1)])});
  }
  if (copies.judgement_left) out_.Line(say::kFixLeft);
}

// ---------------------------------------------------------------------------
// For scripts.

namespace {

// A field of a line for scripts: bytes as they are, but for those that
// would end the field or the line, or drive a terminal.
void PutField(Platform& platform, std::string_view bytes) {
  // Each escaped byte becomes \xHH, and the backslash is escaped too, so a reader can turn the
  // field back into the same bytes without doubt. For a tab between "a" and "b" the writes are
  // "a", "\x09" and "b": the bytes from `start` up to the escaped one go out first, then `start`
  // moves past it.
  constexpr char kHex[] = "0123456789ABCDEF";
  std::size_t start = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    // The cast matters for bytes from 0x80 up: as a signed char they would be negative, would
    // count as control characters and would index kHex out of range.
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte >= 0x20 && byte != 0x7F && byte != '\\') continue;
    platform.WriteStandardOutput(bytes.substr(start, at - start));
    const char escaped[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    platform.WriteStandardOutput(std::string_view(escaped, sizeof escaped));
    start = at + 1;
  }
  platform.WriteStandardOutput(bytes.substr(start));
}

}  // namespace

// Writes one line at once for a place: cause, table letter, line and kind id, separated by tabs.
// Table 0 becomes "-", so the line has four fields in either case.
void PlacesReport::PlaceFound(std::int32_t cause, Kind kind, const Place& place) {
  FixedText<96> text;
  text.Append(cause).Append("\t");
  text.Append(place.table == 0 ? std::string_view("-") : TableLetter(place.table));
  text.Append("\t").Append(place.line).Append("\t").Append(InfoOf(kind).id).Append("\n");
  platform_.WriteStandardOutput(text.view());
}

// Ends the output for scripts, so it belongs after the last PlaceFound. The answer lines appear
// only when copies were written; the summary line always comes, with the number of causes and 1
// when the run stops or 0 when it does not.
void PlacesReport::WriteEnd(const CheckOutcome& outcome) {
  if (outcome.copies.written) {
    for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
      platform_.WriteStandardOutput("answer\t");
      platform_.WriteStandardOutput(TableLetter(t));
      platform_.WriteStandardOutput("\t");
      // The answer is the one field here that may hold a tab or a line break of its own, so it
      // goes through PutField.
      PutField(platform_, outcome.copies.answer[static_cast<std::size_t>(t - 1)]);
      platform_.WriteStandardOutput("\n");
    }
  }
  FixedText<48> text;
  text.Append("summary\t").Append(outcome.findings->causes());
  text.Append(outcome.run_stops() ? "\t1\n" : "\t0\n");
  platform_.WriteStandardOutput(text.view());
}

// ---------------------------------------------------------------------------
// For a front end.

namespace {

// Text into a JSON string: the quotation mark, the backslash and control
// characters escaped. The text is UTF-8.
class JsonStringSink final : public TextSink {
 public:
  explicit JsonStringSink(TextSink& out) : out_(out) {}
  void Write(std::string_view text) override {
    constexpr char kHex[] = "0123456789abcdef";
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
      const auto byte = static_cast<unsigned char>(text[at]);
      if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
      out_.Write(text.substr(start, at - start));
      if (byte == '"' || byte == '\\') {
        const char escaped[] = {'\\', static_cast<char>(byte)};
        out_.Write(std::string_view(escaped, sizeof escaped));
      } else if (byte == '\n') {
        out_.Write("\\n");
      } else {
        const char escaped[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
        out_.Write(std::string_view(escaped, sizeof escaped));
      }
      start = at + 1;
    }
    out_.Write(text.substr(start));
  }

 private:
  TextSink& out_;
};

// Writes JSON piece by piece and keeps track of nothing but the commas. The caller must pair Open
// with Close, and give a Key before each value of an object; a mistake in either yields broken
// JSON without any error.
class JsonWriter {
 public:
  JsonWriter(TextSink& out, TextEncoding file_names, bool english)
      : out_(out), file_names_(file_names), english_(english) {}

  void Raw(std::string_view text) { out_.Write(text); }
  // Sets `fresh_` again so that the value after the colon gets no comma. The key is written
  // without escaping and must hold no quotation mark, backslash or control character.
  void Key(std::string_view key) {
    Separate();
    out_.Write("\"");
    out_.Write(key);
    out_.Write("\":");
    fresh_ = true;
  }
  void Open(char bracket) {
    Separate();
    out_.Write(std::string_view(&bracket, 1));
    fresh_ = true;
  }
  // Whatever was inside, the closed object or array is itself a value, so the next thing beside it
  // needs a comma, even after an empty pair of brackets.
  void Close(char bracket) {
    out_.Write(std::string_view(&bracket, 1));
    fresh_ = false;
  }
  void Number(std::int64_t number) {
    Separate();
    // The longest 64-bit number, with its minus sign, takes 20 characters. std::int64_t is `long`
    // on some platforms and `long long` on others; the cast gives Append the same type on both.
    FixedText<24> digits;
    out_.Write(digits.Append(static_cast<long long>(number)).view());
  }
  void Bool(bool value) {
    Separate();
    out_.Write(value ? "true" : "false");
  }
  void Null() {
    Separate();
    out_.Write("null");
  }
  // For fixed ids only: the text goes out unescaped, so anything from a table or a file name
  // belongs in Text or FileName.
  void Ascii(std::string_view text) {
    Separate();
    out_.Write("\"");
    out_.Write(text);
    out_.Write("\"");
  }
  // A string said by `say` in the person's language.
  template <class Say>
  void Text(Say say) {
    // `say` receives a UserText whose output passes through the escaping sink, while the two
    // quotation marks go straight to `out_`. The inner block destroys the UserText before the
    // closing mark is written, so nothing it does at its end can fall outside the string.
    Separate();
    out_.Write("\"");
    {
      JsonStringSink escaped(out_);
      UserText text(escaped, TextEncoding::kUtf8, file_names_, english_);
      say(text);
    }
    out_.Write("\"");
  }
  void FileName(std::string_view name) {
    Text([&](UserText& text) { text.Say(say::kBare, {Arg::FileName(name)}); });
  }
  void Letter(std::int32_t table) {
    if (table == 0) {
      Null();
    } else {
      Ascii(TableLetter(table));
    }
  }

 private:
  // A comma before every value but the first of an object or an array, and
  // none right after a key.
  void Separate() {
    // For {"a":1,"b":2}: the brace leaves `fresh_` true, so the first key has no comma; the key
    // sets it true again for the 1; the 1 leaves it false, so the second key is preceded by a
    // comma.
    if (!fresh_) out_.Write(",");
    fresh_ = false;
  }

  TextSink& out_;
  TextEncoding file_names_;
  bool english_;
  bool fresh_ = true;
};

// These words are part of the JSON that a front end reads, so rewording one changes the format.
// The return after the switch serves only a value outside the enumerators.
std::string_view ScopeId(Scope scope) {
  switch (scope) {
    case Scope::kTable:
      return "table";
    case Scope::kLine:
      return "line";
    case Scope::kOverAll:
      return "over-all";
    case Scope::kRun:
      return "run";
  }
  return "run";
}

// As with ScopeId, the words are data for the reader of the JSON and not text for a person.
std::string_view StopId(StopPhase phase) {
  switch (phase) {
    case StopPhase::kNone:
      return "none";
    case StopPhase::kBeforeTables:
      return "before-tables";
    case StopPhase::kOpening:
      return "opening";
    case StopPhase::kReading:
      return "reading";
    case StopPhase::kMerging:
      return "merging";
  }
  return "none";
}

void WritePlaceJson(JsonWriter& json, const Place& place) {
  json.Open('{');
  json.Key("table");
  json.Letter(place.table);
  json.Key("line");
  json.Number(place.line);
  json.Close('}');
}

// "places" holds only the places kept, while "placeCount" counts them all, so the reader can tell
// that some were left out when the two differ.
void WriteFindingJson(JsonWriter& json, const CheckOutcome& outcome, Scope scope,
                      const ShownFinding& shown) {
  const Finding& finding = shown.finding;
  json.Open('{');
  json.Key("table");
  json.Letter(finding.table);
  json.Key("line");
  json.Number(finding.line);
  json.Key("stops");
  json.Bool(finding.stops);
  json.Key("mended");
  json.Bool(finding.mended_by != 0);
  json.Key("places");
  json.Open('[');
  const auto listed =
      std::min<std::int32_t>(shown.place_count, static_cast<std::int32_t>(shown.places.size()));
  for (std::int32_t p = 0; p < listed; ++p) {
    WritePlaceJson(json, shown.places[static_cast<std::size_t>(p)]);
  }
  json.Close(']');
  json.Key("placeCount");
  json.Number(shown.place_count);
  // The text a person reads, and the lines the console shows under it.
  json.Key("text");
  json.Text([&](UserText& text) {
    std::array<Arg, Message::kMaxArgs> storage;
    text.Say(finding.message.phrase(), finding.message.Args(storage));
  });
  json.Key("detail");
  // The detail may span several lines; the escaping sink turns their ends into \n within the one
  // string. It is empty when the finding has nothing to add.
  json.Text([&](UserText& text) { PersonReport(text).WriteFindingDetail(outcome, scope, shown); });
  json.Close('}');
}

// "shown", "more" and "moreText" divide the group at shown_count: findings kept whole, places of
// later ones, and the sentence about those later ones. kLinesShown plays no part here, so more
// findings of a line cause may appear than a person sees.
void WriteGroupJson(JsonWriter& json, const CheckOutcome& outcome, const FindingGroup& group) {
  const Finding& first = group.first();
  json.Open('{');
  json.Key("cause");
  json.Number(group.cause);
  json.Key("kind");
  json.Ascii(InfoOf(first.kind).id);
  json.Key("kindName");
  json.Text([&](UserText& text) { text.Say(InfoOf(first.kind).name); });
  json.Key("scope");
  json.Ascii(ScopeId(group.scope()));
  json.Key("table");
  json.Letter(first.table);
  json.Key("mendedBy");
  json.Open('[');
  // mended_by is a set of bits, one for each table, and becomes a list of letters; it is empty
  // when no copy mends the cause.
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
    if ((group.mended_by & TableBit(t)) != 0) json.Ascii(TableLetter(t));
  }
  json.Close(']');
  json.Key("findingCount");
  json.Number(group.findings());
  json.Key("placeCount");
  json.Number(group.all_places);
  json.Key("shown");
  json.Open('[');
  for (std::int32_t f = 0; f < group.shown_count; ++f) {
    WriteFindingJson(json, outcome, group.scope(), group.shown[static_cast<std::size_t>(f)]);
  }
  json.Close(']');
  json.Key("more");
  json.Open('[');
  const auto more =
      std::min<std::int32_t>(group.more_count, static_cast<std::int32_t>(group.more.size()));
  for (std::int32_t m = 0; m < more; ++m) {
    WritePlaceJson(json, group.more[static_cast<std::size_t>(m)]);
  }
  json.Close(']');
  json.Key("moreText");
  json.Text(
      [&](UserText& text) { PersonReport(text).WriteMore(outcome, group, group.shown_count); });
  json.Close('}');
}

}  // namespace

// Unlike the report for a person, this writes the same keys for any outcome, complete or not, and
// a part without data becomes null, 0, false or empty. The order of the calls is the order of the
// keys.
void WriteDataReport(TextSink& sink, TextEncoding file_names, bool english,
                     const CheckOutcome& outcome) {
  JsonWriter json(sink, file_names, english);
  json.Open('{');
  json.Key("version");
  json.Number(1);
  json.Key("language");
  json.Ascii(english ? "en" : "ja");
  json.Key("tables");
  json.Open('[');
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
    const TableOutcome& table = outcome.tables[static_cast<std::size_t>(t - 1)];
    json.Open('{');
    json.Key("letter");
    json.Ascii(TableLetter(t));
    json.Key("name");
    json.FileName(table.name);
    json.Key("format");
    json.Ascii(FormatId(table.format));
    json.Key("tabs");
    json.Bool(table.separated_by_tabs);
    json.Key("read");
    json.Bool(table.read);
    json.Key("lines");
    json.Number(table.lines);
    json.Key("records");
    json.Number(table.records);
    json.Key("passedOver");
    json.Number(table.passed_over);
    json.Close('}');
  }
  json.Close(']');
  json.Key("problem");
  if (outcome.complete()) {
    json.Null();
  } else {
    json.Text([&](UserText& text) {
      std::array<Arg, Message::kMaxArgs> storage;
      text.Say(outcome.problem.phrase(), outcome.problem.Args(storage));
    });
  }
  json.Key("findings");
  json.Open('[');
  // The findings may be null; the array is then still opened and closed, and the summary below
  // gives 0 for its three counts.
  if (outcome.findings != nullptr) {
    for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
      std::array<std::size_t, Findings::kMaxGroups> order;
      const std::size_t count = outcome.findings->TableOrder(t, order);
      for (std::size_t g = 0; g < count; ++g) {
        WriteGroupJson(json, outcome, outcome.findings->groups()[order[g]]);
      }
    }
    // Adds the groups that belong to no single table. Only these two scopes are taken, since the
    // groups of tables and lines come from TableOrder above and would otherwise appear twice.
    for (const FindingGroup& group : outcome.findings->groups()) {
      if (group.scope() == Scope::kOverAll || group.scope() == Scope::kRun) {
        WriteGroupJson(json, outcome, group);
      }
    }
  }
  json.Close(']');
  json.Key("report");
  json.Open('{');
  json.Key("formed");
  json.Bool(outcome.report.formed);
  json.Key("name");
  json.FileName(outcome.report.name);
  json.Key("folder");
  // The folder is the front part of the same path, with its separator; it is an empty string when
  // file_start is 0.
  json.FileName(outcome.report.name.substr(0, outcome.report.file_start));
  json.Key("replaces");
  json.Bool(outcome.report.replaces);
  json.Key("odd");
  json.Bool(outcome.report.odd);
  json.Key("hidden");
  json.Bool(outcome.report.hidden);
  json.Close('}');
  json.Key("summary");
  json.Open('{');
  const Findings* findings = outcome.findings;
  json.Key("complete");
  json.Bool(outcome.complete());
  json.Key("causes");
  json.Number(findings != nullptr ? findings->causes() : 0);
  json.Key("places");
  json.Number(findings != nullptr ? findings->places() : 0);
  json.Key("mendable");
  json.Number(findings != nullptr ? findings->mended_causes() : 0);
  json.Key("records");
  json.Number(outcome.records);
  json.Key("examinees");
  json.Number(outcome.examinees);
  // The rows of the report tallyweave writes, when it goes to its end; -1
  // when it stops.
  json.Key("reportRows");
  json.Number(outcome.stop.phase == StopPhase::kNone ? outcome.report_rows : -1);
  json.Key("stops");
  json.Ascii(StopId(outcome.stop.phase));
  json.Key("stopTable");
  json.Letter(outcome.stop.table);
  json.Key("stopLine");
  json.Number(outcome.stop.line);
  json.Close('}');
  json.Key("copies");
  json.Open('{');
  json.Key("asked");
  json.Bool(outcome.copies.asked);
  json.Key("written");
  json.Bool(outcome.copies.written);
  json.Key("copies");
  json.Open('[');
  for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
    const std::string_view copy = outcome.copies.copy[static_cast<std::size_t>(t - 1)];
    // A table without a copy is passed over, so the position in this array does not tell the table
    // and each entry carries its letter. "answers" below has one entry for each table in order and
    // needs none.
    if (copy.empty()) continue;
    json.Open('{');
    json.Key("table");
    json.Letter(t);
    json.Key("name");
    json.FileName(copy);
    json.Close('}');
  }
  json.Close(']');
  json.Key("answers");
  json.Open('[');
  if (outcome.copies.written) {
    for (std::int32_t t = 1; t <= outcome.table_count; ++t) {
      json.FileName(outcome.copies.answer[static_cast<std::size_t>(t - 1)]);
    }
  }
  json.Close(']');
  json.Key("notes");
  json.Open('[');
  for (std::size_t n = 0; n < outcome.copies.note_count; ++n) {
    json.Text([&](UserText& text) {
      std::array<Arg, Message::kMaxArgs> storage;
      text.Say(outcome.copies.notes[n].phrase(), outcome.copies.notes[n].Args(storage));
    });
  }
  json.Close(']');
  json.Close('}');
  json.Close('}');
  // The only line break in the output: JsonWriter adds none and those within texts are escaped, so
  // the whole object is one line.
  json.Raw("\n");
}

}  // namespace tw
