// The findings of one check, gathered by cause.
//
// The passes add findings one at a time; findings of one kind in one table
// (or over all tables) that say the same but for their values are one
// cause, kept as a group: its first finding whole, the places of the rest
// listed up to a few and counted beyond. So a cause that touches ten
// thousand lines is one group with one sentence, and the summary counts
// causes. Every place is also handed at once to a listener, for a listing
// that names every place (check/report_writers.h).
//
// Storage is fixed: a check holds at most kMaxGroups causes (a finding of
// a cause beyond them is counted, and its places told, but kept nowhere);
// places beyond a group's listed ones are counted only.
#ifndef TALLYWEAVE_CHECK_FINDINGS_H_
#define TALLYWEAVE_CHECK_FINDINGS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "check/finding.h"
#include "check/kinds.h"

namespace tw {

// Told of every place of every finding as it is added.
class PlaceListener {
 public:
  virtual ~PlaceListener() = default;
  // Place `place` of cause number `cause` (1, 2, ...), of kind `kind`.
  virtual void PlaceFound(std::int32_t cause, Kind kind, const Place& place) = 0;
};

// A finding of a group shown whole, with the places it lists.
struct ShownFinding {
  static constexpr std::size_t kListedPlaces = 6;

  Finding finding;
  std::array<Place, kListedPlaces> places{};
  std::int32_t place_count = 0;  // all of its places; the first kListedPlaces are kept
};

struct FindingGroup {
  static constexpr std::size_t kShownWhole = 5;  // findings shown whole
  static constexpr std::size_t kListedMore = 8;  // first places of the findings after them

  std::int32_t cause = 0;  // its number, 1 for the first group made
  std::array<ShownFinding, kShownWhole> shown{};
  std::int32_t shown_count = 0;
  std::array<Place, kListedMore> more{};  // the first place of each later finding
  std::int32_t more_count = 0;            // findings after those shown whole
  std::int32_t all_places = 0;            // the places of every finding of the group
  TableSet mended_by = 0;                 // the copies that mend its findings, together

  const Finding& first() const { return shown[0].finding; }
  Scope scope() const { return InfoOf(first().kind).scope; }
  std::int32_t findings() const { return shown_count + more_count; }
};

class Findings {
 public:
  static constexpr std::size_t kMaxGroups = 256;

  explicit Findings(PlaceListener* listener = nullptr) : listener_(listener) {}

  // Forgets every finding; places go to `listener` from now on.
  void Reset(PlaceListener* listener) {
    listener_ = listener;
    group_count_ = 0;
    places_ = 0;
    lost_causes_ = 0;
    stops_ = false;
    mending_tables_ = 0;
  }

  // A finding at its own place: line `finding.line` of table `finding.table`
  // (line 0: the whole table; table 0: the run).
  void Add(const Finding& finding);
  // A finding over several places, listed with it.
  void Add(const Finding& finding, std::span<const Place> places);

  // The groups, in the order they were made.
  std::span<const FindingGroup> groups() const { return {groups_.data(), group_count_}; }
  // The groups of table `table` in the order a person reads them: how the
  // table was saved and what its columns mean first, then line by line.
  // Writes their indexes into `order` and returns how many.
  std::size_t TableOrder(std::int32_t table, std::span<std::size_t, kMaxGroups> order) const;

  std::int32_t causes() const { return static_cast<std::int32_t>(group_count_) + lost_causes_; }
  std::int32_t places() const { return places_; }
  // Causes that corrected copies mend.
  std::int32_t mended_causes() const;
  // Causes that a corrected copy of table `table` helps to mend.
  std::int32_t mended_in(std::int32_t table) const;
  // The tables whose corrected copies mend a finding.
  TableSet mending_tables() const { return mending_tables_; }
  bool stops() const { return stops_; }

 private:
  FindingGroup* GroupOf(const Finding& finding);
  void Note(FindingGroup& group, const Place& place);

  PlaceListener* listener_;
  std::array<FindingGroup, kMaxGroups> groups_{};
  std::size_t group_count_ = 0;
  std::int32_t places_ = 0;
  std::int32_t lost_causes_ = 0;
  bool stops_ = false;
  TableSet mending_tables_ = 0;
};

}  // namespace tw

#endif  // TALLYWEAVE_CHECK_FINDINGS_H_
