// Over all tables: records that tallyweave merges under one key which a
// person tells apart, or keeps apart which a person takes for one pupil; a
// pupil twice in a table, or two pupils of one name; more than four
// records of one examinee; and what tallyweave's run over the tables as
// they are comes to.
#include <algorithm>

#include "check/checker.h"
#include "merge/merged_rows.h"
#include "textio/bytes.h"

namespace tw::checker_internal {
namespace {

constexpr TableEncoding kCp932 = TableEncoding::kCp932;

std::int32_t StoredRecords(const RunCounters& counters) {
  std::int32_t stored = 0;
  for (const std::int32_t count : counters.ntab) stored += count;
  return stored;
}

// A finding over the lines of `records`, listed with it.
void ReportRecords(CheckState& state, Kind kind, TableSet mended_by, const Message& message,
                   std::span<const std::int16_t> records, bool with_marks, bool stops = false) {
  std::size_t count = 0;
  for (const std::int16_t record : records) {
    const auto at = static_cast<std::size_t>(record);
    RecordFacts& facts = state.facts[at];
    // Pupils the tables' encodings keep apart differ for how the tables
    // were saved, not for a reason of their own.
    if (kind != Kind::kMixedEncodings) facts.has_finding = true;
    Place& place = state.places[count++];
    place = Place{state.store.tableno[at], facts.line};
    if (with_marks) {
      place.blank_ends = facts.blank_ends;
      place.quotes = facts.quotes;
    }
  }
  Finding finding;
  finding.kind = kind;
  finding.mended_by = mended_by;
  finding.stops = stops;
  finding.message = message;
  state.findings.Add(finding, std::span<const Place>(state.places.data(), count));
}

Arg Text(std::string_view bytes) { return Arg::TableBytes(bytes, false); }

// What tallyweave's run over the tables as they are comes to: its records,
// its rows, and whether it stops while merging.
void RunAsIs(CheckState& state, CheckOutcome& outcome) {
  Simulation& as_is = state.as_is;
  outcome.records_as_is = as_is.counters.ntab;
  outcome.total_as_is = StoredRecords(as_is.counters);
  state.index.Build(as_is.store, outcome.total_as_is);
  outcome.examinees_as_is = state.index.key_count();
  if (as_is.stop.phase != StopPhase::kNone) return;
  for (std::int32_t key = 0; key < state.index.key_count(); ++key) {
    if (state.index.record_count(key) > kMaxRecordsPerExaminee) {
      as_is.stop = {StopPhase::kMerging, 0, 0};
      return;
    }
  }
  outcome.report_rows = state.index.key_count();
}

// Pupils of one key twice in a table: the same pupil when every line has
// the same exam number, else perhaps namesakes.
void CheckTwiceInTables(CheckState& state, std::span<const std::int16_t> all, const Arg& name,
                        const Arg& code) {
  for (std::int32_t t = 1; t <= kTableCount; ++t) {
    std::array<std::int16_t, kStoreCapacity>& in_table = state.table_records;
    std::size_t count = 0;
    for (const std::int16_t r : all) {
      const auto at = static_cast<std::size_t>(r);
      if (state.store.tableno[at] == t && state.facts[at].pupil) in_table[count++] = r;
    }
    if (count < 2) continue;
    const std::span<const std::int16_t> lines(in_table.data(), count);
    // Lines of one number are one pupil; where the table has no numbers,
    // nothing tells them apart either.
    const std::int32_t first_number = state.store.examno[static_cast<std::size_t>(lines[0])];
    const bool one_number =
        TableOf(state, t).columns.lacks(Role::kExamNumber) ||
        std::all_of(lines.begin(), lines.end(), [&](std::int16_t r) {
          return state.store.examno[static_cast<std::size_t>(r)] == first_number;
        });
    const Message message(
        one_number ? say::kDuplicate : say::kNamesakes,
        {Arg::ProgramText(TableLetter(t)), name, code, static_cast<std::int64_t>(count)});
    ReportRecords(state, one_number ? Kind::kDuplicate : Kind::kNamesakes, 0, message, lines,
                  false);
  }
}

// Records of one key whose lines tallyweave reads, as they are, under
// different keys: the tables' encodings keep one pupil apart. They are
// gathered in state.mixed, one finding for all of them.
TableSet GatherMixedEncodings(CheckState& state, std::span<const std::int16_t> all,
                              std::size_t& mixed_count) {
  std::uint64_t first_key = 0;
  bool first = true;
  bool mixed = false;
  TableSet converted = 0;
  for (const std::int16_t r : all) {
    const RecordFacts& facts = state.facts[static_cast<std::size_t>(r)];
    const std::int32_t t = state.store.tableno[static_cast<std::size_t>(r)];
    // A table whose columns are elsewhere has a finding of its own.
    if (!TableOf(state, t).columns.is_tallyweaves()) continue;
    // A record of an unconverted table reads the same as it is.
    const bool as_it_is = !AsCsvSource::Converts(TableOf(state, t).format);
    if (!as_it_is) converted |= TableBit(t);
    std::uint64_t key = 0;
    if (as_it_is) {
      key = StoredKeyHash(View(state.store.name[static_cast<std::size_t>(r)]),
                          View(state.store.birth[static_cast<std::size_t>(r)]));
    } else if (facts.as_is >= 0) {
      const auto at = static_cast<std::size_t>(facts.as_is);
      key = StoredKeyHash(View(state.as_is.store.name[at]), View(state.as_is.store.birth[at]));
    } else {
      continue;  // no line of it that tallyweave reads as it is
    }
    if (first) {
      first_key = key;
      first = false;
    } else if (key != first_key) {
      mixed = true;
    }
  }
  if (!mixed) return 0;
  for (const std::int16_t r : all) state.mixed[mixed_count++] = r;
  return converted;
}

void CheckKeys(CheckState& state, std::int32_t stored) {
  KeyIndex& index = state.index;
  index.Build(state.store, stored);
  std::array<std::int16_t, kStoreCapacity>& records = state.key_records;
  std::size_t mixed_count = 0;
  TableSet converted = 0;
  for (std::int32_t key = 0; key < index.key_count(); ++key) {
    std::size_t count = 0;
    for (std::int32_t r = index.first_record(key); r != KeyIndex::kNoRecord;
         r = index.next_record(r)) {
      state.key_of[static_cast<std::size_t>(r)] = static_cast<std::int16_t>(key);
      records[count++] = static_cast<std::int16_t>(r);
    }
    const auto first = static_cast<std::size_t>(index.first_record(key));
    const std::string_view name = TrimTrailingBlanks(View(state.store.name[first]));
    const std::string_view code = TrimTrailingBlanks(View(state.store.birth[first]));
    const std::span<const std::int16_t> all(records.data(), count);
    converted |= GatherMixedEncodings(state, all, mixed_count);
    if (count > static_cast<std::size_t>(kMaxRecordsPerExaminee)) {
      ReportRecords(
          state, Kind::kMoreThanFour, 0,
          Message(say::kMoreThanFour, {Text(name), Text(code), static_cast<std::int64_t>(count)}),
          all, false, /*stops=*/true);
    }
    // Pupils that a person tells apart but the cut made one.
    const RecordFacts& first_facts = state.facts[first];
    const bool merged = std::any_of(all.begin(), all.end(), [&](std::int16_t r) {
      const RecordFacts& facts = state.facts[static_cast<std::size_t>(r)];
      return facts.pupil && first_facts.pupil && facts.person_key != first_facts.person_key;
    });
    if (merged) {
      ReportRecords(state, Kind::kMerged, 0, Message(say::kMerged, {Text(name), Text(code)}), all,
                    false);
      continue;
    }
    CheckTwiceInTables(state, all, Text(name), Text(code));
  }
  if (mixed_count == 0) return;
  std::sort(state.mixed.begin(), state.mixed.begin() + static_cast<std::ptrdiff_t>(mixed_count));
  ReportRecords(state, Kind::kMixedEncodings, converted, Message(say::kMixedEncodings, {}),
                std::span<const std::int16_t>(state.mixed.data(), mixed_count), false);
}

void CheckSplits(CheckState& state, std::int32_t stored) {
  std::array<std::int16_t, kStoreCapacity>& order = state.by_person;
  std::size_t count = 0;
  for (std::int32_t r = 0; r < stored; ++r) {
    if (state.facts[static_cast<std::size_t>(r)].pupil) {
      order[count++] = static_cast<std::int16_t>(r);
    }
  }
  const auto key = [&](std::int16_t r) {
    return state.facts[static_cast<std::size_t>(r)].person_key;
  };
  // In store order within a person: std::sort, which asks for no memory,
  // with the record as the second key.
  std::sort(
      order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count),
      [&](std::int16_t a, std::int16_t b) { return key(a) != key(b) ? key(a) < key(b) : a < b; });
  // Each person's records, groups in the order of their first records.
  std::array<std::int16_t, kStoreCapacity>& starts = state.group_starts;
  std::size_t group_count = 0;
  for (std::size_t at = 0; at < count; ++at) {
    if (at == 0 || key(order[at]) != key(order[at - 1])) {
      starts[group_count++] = static_cast<std::int16_t>(at);
    }
  }
  std::sort(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(group_count),
            [&](std::int16_t a, std::int16_t b) {
              return order[static_cast<std::size_t>(a)] < order[static_cast<std::size_t>(b)];
            });
  for (std::size_t g = 0; g < group_count; ++g) {
    const auto begin = static_cast<std::size_t>(starts[g]);
    std::size_t end = begin + 1;
    while (end < count && key(order[end]) == key(order[begin])) ++end;
    const std::span<const std::int16_t> group(order.data() + begin, end - begin);
    const std::int16_t first_key = state.key_of[static_cast<std::size_t>(group[0])];
    const bool split = std::any_of(group.begin(), group.end(), [&](std::int16_t r) {
      return state.key_of[static_cast<std::size_t>(r)] != first_key;
    });
    if (!split) continue;
    const auto& facts = state.facts;
    // Blanks and quotation marks a copy drops; letters of another width it
    // leaves as they are.
    const bool fixable = std::all_of(group.begin(), group.end(), [&](std::int16_t r) {
      return facts[static_cast<std::size_t>(r)].seen_key ==
             facts[static_cast<std::size_t>(group[0])].seen_key;
    });
    TableSet mended_by = 0;
    if (fixable) {
      for (const std::int16_t r : group) {
        const RecordFacts& f = facts[static_cast<std::size_t>(r)];
        if (f.blank_ends || f.quotes) {
          mended_by |= TableBit(state.store.tableno[static_cast<std::size_t>(r)]);
        }
      }
    }
    const auto first = static_cast<std::size_t>(group[0]);
    const Visible name =
        WithoutInvisibleEnds(TrimTrailingBlanks(View(state.store.name[first])), kCp932);
    const Visible code =
        WithoutInvisibleEnds(TrimTrailingBlanks(View(state.store.birth[first])), kCp932);
    ReportRecords(
        state, Kind::kSplit, mended_by,
        Message(say::kSplit, {Text(name.text), Text(code.text),
                              Arg(mended_by != 0 ? say::kSplitFixable : say::kSplitWidth)}),
        group, true);
  }
}

// The totals a person reads beside the tables' own counts: the pupils of a
// table without exam numbers are checked under stand-in numbers, but
// tallyweave stores none of them.
void CountShown(CheckState& state, CheckOutcome& outcome) {
  outcome.records = 0;
  for (std::int32_t t = 1; t <= outcome.table_count; ++t)
    outcome.records += TableOf(outcome, t).records;
  outcome.examinees = 0;
  for (std::int32_t key = 0; key < state.index.key_count(); ++key) {
    for (std::int32_t r = state.index.first_record(key); r != KeyIndex::kNoRecord;
         r = state.index.next_record(r)) {
      const std::int32_t t = state.store.tableno[static_cast<std::size_t>(r)];
      if (!TableOf(state, t).columns.lacks(Role::kExamNumber)) {
        ++outcome.examinees;
        break;
      }
    }
  }
}

}  // namespace

void CheckOverAll(CheckState& state, CheckOutcome& outcome) {
  RunAsIs(state, outcome);
  const std::int32_t stored = StoredRecords(state.counters);
  CheckKeys(state, stored);
  CheckSplits(state, stored);
  CountShown(state, outcome);
}

}  // namespace tw::checker_internal
