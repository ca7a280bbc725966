/*
 * Keeps the table names a run reports in fixed slots, then lists them for checking, followed by
 * the page's files while the run may still ask.
 */
#include "run_record.h"

#include <algorithm>

namespace tw::web {

void RunRecord::TableNamed(std::string_view /*letter*/, std::string_view name) {
  if (table_count_ == kTablesToCheck) return;
  // copy() cuts a longer name to the slot and adds no zero byte, hence the stored length.
  lengths_[table_count_] = name.copy(names_[table_count_].data(), names_[table_count_].size());
  ++table_count_;
}

std::size_t TablesToCheck(const RunRecord& run, std::string_view listed,
                          std::span<std::string_view, kTablesToCheck> tables) {
  std::size_t count = 0;
  for (; count < run.table_count(); ++count) tables[count] = run.table(count);
  if (!run.MayAskForTables()) return count;
  // Stays at the run's own names while `count` grows, so a name listed twice is added twice.
  const auto given = std::span<const std::string_view>(tables.data(), count);
  while (!listed.empty() && count < tables.size()) {
    const std::size_t end = std::min(listed.find('\0'), listed.size());
    const std::string_view name = listed.substr(0, end);
    listed.remove_prefix(std::min(end + 1, listed.size()));
    if (name.empty() || std::find(given.begin(), given.end(), name) != given.end()) continue;
    tables[count++] = name;
  }
  return count;
}

}  // namespace tw::web
