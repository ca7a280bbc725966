// Where the check's findings go: counted, and either written for a person
// (the caller's text after a place written here) or listed for a script,
// one place a line: finding number, table letter ("-" for the run as a
// whole), line (0 for a whole table), kind.
#ifndef TALLYWEAVE_CHECK_FINDINGS_H_
#define TALLYWEAVE_CHECK_FINDINGS_H_

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "check/phrases.h"
#include "check/user_text.h"
#include "platform/platform.h"
#include "tables/record_store.h"

namespace tw {

class Findings {
 public:
  // `names` are the tables' names as given, A first.
  Findings(Platform& platform, UserText& out, bool places, std::span<const std::string_view> names);

  // A finding at `line` of table `table` (1 to kTableCount), or about the whole table
  // when `whole_table` (its text still names `line` when that is not 0).
  // Writes the place for a person and returns true when the finding's text
  // is to follow; the first few of a kind in a table are shown, the rest
  // only counted.
  bool At(phrases::Kind kind, std::int32_t table, std::int32_t line, bool fixable,
          bool whole_table = false);
  // A finding over several places or over the run; its places follow with
  // Place(). Returns true when its text is to be written (headed once by
  // "over all tables").
  bool OverAll(phrases::Kind kind, bool fixable);
  // A finding about the run as a whole (table letter "-"); true as OverAll.
  bool OfRun(phrases::Kind kind, bool fixable);
  // One more place of the finding begun last.
  void Place(std::int32_t table, std::int32_t line);

  // The note of how many more findings of each kind a table has.
  void SayMoreOfKinds(std::int32_t table);
  void SayMoreOverAll();

  // The lines that end a listing for a script: the name to answer for
  // table `table` once copies are written, then "summary" with the count
  // and whether tallyweave stops. Nothing when places are not listed.
  void ListAnswer(std::int32_t table, std::string_view answer);
  void ListSummary(bool run_stops);

  std::int32_t count() const { return count_; }
  std::int32_t fixable() const { return fixable_; }

 private:
  void Begin(phrases::Kind kind, bool fixable);
  void WritePlace(std::string_view where, std::int32_t line);

  Platform& platform_;
  UserText& out_;
  bool places_;
  std::span<const std::string_view> names_;
  std::int32_t count_ = 0;
  std::int32_t fixable_ = 0;
  phrases::Kind kind_ = phrases::Kind::kEncoding;
  bool over_all_heading_ = false;
  std::array<std::array<std::int32_t, phrases::kKindCount>, kTableCount> per_table_{};
  std::array<std::int32_t, phrases::kKindCount> over_all_{};
};

}  // namespace tw

#endif  // TALLYWEAVE_CHECK_FINDINGS_H_
