// Over all tables: records that tallyweave merges under one key which a
// person tells apart, or keeps apart which a person takes for one pupil;
// more than four records of one examinee; and the report's name.
#include <algorithm>

#include "check/checker.h"
#include "check/names.h"
#include "merge/merged_rows.h"
#include "run/report_name.h"
#include "textio/bytes.h"

namespace tw::checker_internal {

void Checker::SayPlaces(std::span<const std::int16_t> records, bool with_causes) {
  std::size_t listed = 0;
  for (const std::int16_t record : records) {
    const auto at = static_cast<std::size_t>(record);
    const std::int32_t table = state_.store.tableno[at];
    const RecordFacts& facts = state_.facts[at];
    findings_->Place(table, facts.line);
    if (listed == kListedPlaces) continue;
    out_.Say(listed == 0 ? say::kListIndent : say::kListSeparator);
    out_.Say(say::kPlaceInList,
             {Arg::FileName(names_[static_cast<std::size_t>(table - 1)]), facts.line});
    if (with_causes) {
      if (facts.blank_ends) out_.Say(say::kSplitBlank);
      if (facts.quotes) out_.Say(say::kSplitQuotes);
    }
    ++listed;
  }
  if (records.size() > listed) {
    out_.Say(say::kListMore, {static_cast<std::int64_t>(records.size() - listed)});
  }
  out_.EndLine();
}

void Checker::CheckKeys() {
  KeyIndex& index = state_.index;
  index.Build(state_.store, stored_);
  std::array<std::int16_t, kStoreCapacity>& records = state_.key_records;
  for (std::int32_t key = 0; key < index.key_count(); ++key) {
    std::size_t count = 0;
    for (std::int32_t r = index.first_record(key); r != KeyIndex::kNoRecord;
         r = index.next_record(r)) {
      state_.key_of[static_cast<std::size_t>(r)] = static_cast<std::int16_t>(key);
      records[count++] = static_cast<std::int16_t>(r);
    }
    const auto first = static_cast<std::size_t>(index.first_record(key));
    const ShownRecord shown = ShownOf(state_.store, static_cast<std::int32_t>(first));
    const bool utf8 = state_.facts[first].utf8_text;
    const Arg name = Arg::TableBytes(shown.name, utf8);
    const Arg code = Arg::TableBytes(shown.code, utf8);
    const std::span<const std::int16_t> all(records.data(), count);
    if (count > static_cast<std::size_t>(kMaxRecordsPerExaminee)) {
      run_stops_ = true;
      if (findings_->OverAll(Kind::kMoreThanFour, false)) {
        out_.Line(say::kMoreThanFour, {name, code, static_cast<std::int64_t>(count)});
      }
      SayPlaces(all, false);
    }
    // Pupils that a person tells apart but the cut made one.
    bool merged = false;
    for (const std::int16_t r : all) {
      const RecordFacts& facts = state_.facts[static_cast<std::size_t>(r)];
      if (facts.pupil && state_.facts[first].pupil &&
          facts.person_key != state_.facts[first].person_key) {
        merged = true;
      }
    }
    if (merged) {
      if (findings_->OverAll(Kind::kMerged, false)) out_.Line(say::kMerged, {name, code});
      SayPlaces(all, false);
      continue;
    }
    for (std::int32_t t = 1; t <= kTableCount; ++t) {
      std::array<std::int16_t, kStoreCapacity>& in_table = state_.table_records;
      std::size_t in_count = 0;
      for (const std::int16_t r : all) {
        const auto at = static_cast<std::size_t>(r);
        if (state_.store.tableno[at] == t && state_.facts[at].pupil) in_table[in_count++] = r;
      }
      if (in_count < 2) continue;
      if (findings_->OverAll(Kind::kDuplicate, false)) {
        out_.Line(say::kDuplicate, {Arg::ProgramText(TableLetter(t)), name, code,
                                    static_cast<std::int64_t>(in_count)});
      }
      SayPlaces(std::span<const std::int16_t>(in_table.data(), in_count), false);
    }
  }
}

void Checker::CheckSplits() {
  std::array<std::int16_t, kStoreCapacity>& order = state_.by_person;
  std::size_t count = 0;
  for (std::int32_t r = 0; r < stored_; ++r) {
    if (state_.facts[static_cast<std::size_t>(r)].pupil)
      order[count++] = static_cast<std::int16_t>(r);
  }
  const auto key = [&](std::int16_t r) {
    return state_.facts[static_cast<std::size_t>(r)].person_key;
  };
  // In store order within a person: std::sort, which asks for no memory,
  // with the record as the second key.
  std::sort(
      order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count),
      [&](std::int16_t a, std::int16_t b) { return key(a) != key(b) ? key(a) < key(b) : a < b; });
  // Each person's records, groups in the order of their first records.
  std::array<std::int16_t, kStoreCapacity>& starts = state_.group_starts;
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
  std::array<std::int16_t, kStoreCapacity>& mixed = state_.mixed;
  std::size_t mixed_count = 0;
  for (std::size_t g = 0; g < group_count; ++g) {
    const auto begin = static_cast<std::size_t>(starts[g]);
    std::size_t end = begin + 1;
    while (end < count && key(order[end]) == key(order[begin])) ++end;
    const std::span<const std::int16_t> group(order.data() + begin, end - begin);
    const std::int16_t first_key = state_.key_of[static_cast<std::size_t>(group[0])];
    const bool split = std::any_of(group.begin(), group.end(), [&](std::int16_t r) {
      return state_.key_of[static_cast<std::size_t>(r)] != first_key;
    });
    if (!split) continue;
    const auto& facts = state_.facts;
    const bool encodings_differ = std::any_of(group.begin(), group.end(), [&](std::int16_t r) {
      return facts[static_cast<std::size_t>(r)].utf8_text !=
             facts[static_cast<std::size_t>(group[0])].utf8_text;
    });
    // Blanks and quotation marks a copy drops, and a UTF-8 table it
    // converts; letters of another width it leaves as they are.
    const bool fixable = std::all_of(group.begin(), group.end(), [&](std::int16_t r) {
      return facts[static_cast<std::size_t>(r)].seen_key ==
             facts[static_cast<std::size_t>(group[0])].seen_key;
    });
    if (fixable) {
      for (const std::int16_t r : group) {
        const RecordFacts& f = facts[static_cast<std::size_t>(r)];
        if (f.blank_ends || f.quotes)
          Fixable(state_.store.tableno[static_cast<std::size_t>(r)], true);
      }
    }
    if (encodings_differ) {
      for (const std::int16_t r : group) mixed[mixed_count++] = r;
      continue;
    }
    const ShownRecord shown = ShownOf(state_.store, group[0]);
    const Visible name = WithoutInvisibleEnds(shown.name, TableEncoding::kCp932);
    const Visible code = WithoutInvisibleEnds(shown.code, TableEncoding::kCp932);
    if (findings_->OverAll(Kind::kSplit, fixable)) {
      out_.Line(say::kSplit, {Arg::TableBytes(name.text, false), Arg::TableBytes(code.text, false),
                              fixable ? Arg(say::kSplitFixable) : Arg(say::kSplitWidth)});
    }
    SayPlaces(group, true);
  }
  if (mixed_count == 0) return;
  for (std::int32_t t = 1; t <= table_count_; ++t) {
    if (Table(t).encoding == TableEncoding::kUtf8) Fixable(t, true);
  }
  std::sort(mixed.begin(), mixed.begin() + static_cast<std::ptrdiff_t>(mixed_count));
  if (findings_->OverAll(Kind::kMixedEncodings, true)) out_.Line(say::kMixedEncodings);
  SayPlaces(std::span<const std::int16_t>(mixed.data(), mixed_count), false);
}

void Checker::CheckReportName() {
  TableState& table_a = Table(1);
  const FileNameBuffer& answer = table_a.answer;
  const std::size_t dot = FirstOccurrence(View(answer), ".");
  if (dot == 0) {
    run_stops_ = true;
    if (findings_->OfRun(Kind::kReportName, false)) {
      out_.Line(say::kNoDot, {Arg::FileName(table_a.name)});
    }
    return;
  }
  const ReportName report = ReportNameOf(answer, dot);
  const bool cp932_names = cp932_names_;
  const std::size_t report_name_start = FileNameStart(report.view(), cp932_names);
  if (report_name_start == 0) {
    out_.Line(say::kReportIs, {Arg::FileName(report.view())});
  } else {
    out_.Line(say::kReportIsIn, {Arg::FileName(report.view().substr(report_name_start)),
                                 Arg::FileName(report.view().substr(0, report_name_start))});
  }
  const std::size_t name_start = FileNameStart(TrimTrailingBlanks(View(answer)), cp932_names);
  // `dot` counts from 1: the first dot is byte dot - 1.
  if (dot - 1 <= name_start) {
    const bool hidden = report.view()[report_name_start] == '.';
    out_.Line(say::kOddReportName,
              {Arg::FileName(report.view()), hidden ? say::kHiddenFile : say::kNothing});
  }
  const IdentifyResult report_identity = platform_.IdentifyPath(report.view());
  // No such file yet: the run creates it. A file that cannot be told apart
  // from the tables is left to the run, which refuses it with a reason.
  if (!report_identity.error.ok()) return;
  for (std::int32_t t = 1; t <= table_count_; ++t) {
    const TableState& table = Table(t);
    if (!table.identified || !(table.id == report_identity.id)) continue;
    run_stops_ = true;
    if (findings_->OfRun(Kind::kReportName, false)) {
      if (t == 1) {
        out_.Line(say::kReportIsTableA, {Arg::FileName(report.view())});
      } else {
        out_.Line(say::kReportIsTable,
                  {Arg::ProgramText(TableLetter(t)), Arg::FileName(report.view())});
      }
    }
    return;
  }
  out_.Line(say::kReportReplaces);
}

}  // namespace tw::checker_internal
