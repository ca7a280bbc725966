/*
 * Sorts each added finding into the group of its cause, keeping the first ones whole and only
 * counting once the fixed arrays are full. Add finds or makes the group, stores the finding, then
 * reports its places through Note; the reading order and the mended counts are worked out from the
 * groups on request. Slots past the group count may hold old data after a reset, so loops stop
 * there.
 */
#include "check/findings.h"

#include <algorithm>
#include <tuple>

namespace tw {

FindingGroup* Findings::GroupOf(const Finding& finding) {
  const auto same_cause = [&](const FindingGroup& group) {
    const Finding& first = group.first();
    // Whether copies mend the finding is compared, not which copies: one mended by table 1 and one
    // by table 2 can share a group, whose set becomes the union.
    return first.kind == finding.kind && first.table == finding.table &&
           (first.mended_by != 0) == (finding.mended_by != 0) &&
           first.message.SameCause(finding.message);
  };
  const auto end = groups_.begin() + static_cast<std::ptrdiff_t>(group_count_);
  const auto found = std::find_if(groups_.begin(), end, same_cause);
  if (found != end) return &*found;
  if (group_count_ == kMaxGroups) return nullptr;
  FindingGroup& group = groups_[group_count_++];
  // Clears what an earlier check left in the slot. The group has no first finding until Add stores
  // one.
  group = FindingGroup{};
  group.cause = static_cast<std::int32_t>(group_count_);
  return &group;
}

void Findings::Note(FindingGroup& group, const Place& place) {
  ++places_;
  ++group.all_places;
  if (listener_ != nullptr) listener_->PlaceFound(group.cause, group.first().kind, place);
}

void Findings::Add(const Finding& finding) { Add(finding, std::span<const Place>()); }

void Findings::Add(const Finding& finding, std::span<const Place> places) {
  // Set before the group is looked up, so a stop counts even when its cause can't be kept.
  if (finding.stops) stops_ = true;
  const Place own{finding.table, finding.line};
  if (places.empty()) places = std::span<const Place>(&own, 1);
  FindingGroup* group = GroupOf(finding);
  if (group == nullptr) {
    // Beyond the causes one check holds: counted, and its places told.
    ++lost_causes_;
    for (const Place& place : places) {
      ++places_;
      if (listener_ != nullptr) {
        // With nothing kept to compare, each finding here takes a new number: 257, then 258.
        listener_->PlaceFound(static_cast<std::int32_t>(kMaxGroups) + lost_causes_, finding.kind,
                              place);
      }
    }
    return;
  }
  group->mended_by |= finding.mended_by;
  mending_tables_ |= finding.mended_by;
  // Findings 1 to 5 are kept whole, 6 to 13 leave just their first place, and later ones only
  // raise the count.
  if (group->shown_count < static_cast<std::int32_t>(FindingGroup::kShownWhole)) {
    ShownFinding& shown = group->shown[static_cast<std::size_t>(group->shown_count++)];
    shown.finding = finding;
    shown.place_count = 0;
    for (const Place& place : places) {
      if (shown.place_count < static_cast<std::int32_t>(ShownFinding::kListedPlaces)) {
        shown.places[static_cast<std::size_t>(shown.place_count)] = place;
      }
      // Runs past the 6 places kept: for 8 places it ends at 8, so a reader must cap it before
      // indexing.
      ++shown.place_count;
    }
  } else {
    if (group->more_count < static_cast<std::int32_t>(FindingGroup::kListedMore)) {
      group->more[static_cast<std::size_t>(group->more_count)] = places.front();
    }
    ++group->more_count;
  }
  // Comes last because Note reads the kind from the group's first finding, which a new group has
  // only now.
  for (const Place& place : places) Note(*group, place);
}

std::size_t Findings::TableOrder(std::int32_t table,
                                 std::span<std::size_t, kMaxGroups> order) const {
  std::size_t count = 0;
  for (std::size_t g = 0; g < group_count_; ++g) {
    const Scope scope = groups_[g].scope();
    if (groups_[g].first().table == table && (scope == Scope::kTable || scope == Scope::kLine)) {
      order[count++] = g;
    }
  }
  // Whole-table findings first, in the order of their kinds; then the rest
  // by the line they were first found at; made in that order where those
  // are equal. (std::sort, which asks for no memory.)
  const auto rank = [&](std::size_t g) {
    const FindingGroup& group = groups_[g];
    const bool whole = group.scope() == Scope::kTable;
    return std::tuple<bool, std::int32_t, std::size_t>(
        !whole, whole ? static_cast<std::int32_t>(group.first().kind) : group.first().line, g);
  };
  std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count),
            [&](std::size_t a, std::size_t b) { return rank(a) < rank(b); });
  return count;
}

std::int32_t Findings::mended_causes() const {
  return static_cast<std::int32_t>(
      std::count_if(groups_.begin(), groups_.begin() + static_cast<std::ptrdiff_t>(group_count_),
                    [](const FindingGroup& group) { return group.mended_by != 0; }));
}

// A cause mended by copies of tables 1 and 3 counts for both, so the sum over tables can exceed
// mended_causes.
std::int32_t Findings::mended_in(std::int32_t table) const {
  std::int32_t count = 0;
  for (std::size_t g = 0; g < group_count_; ++g) {
    if ((groups_[g].mended_by & TableBit(table)) != 0) ++count;
  }
  return count;
}

}  // namespace tw
