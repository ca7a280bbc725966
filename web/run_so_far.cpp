/*
 * Weighs console answers against opened tables to tell whether the run still asks for tables, and
 * builds the list to check accordingly.
 */
#include "run_so_far.h"

#include <algorithm>

namespace tw::web {

void RunSoFar::LineRead(std::string_view bytes) {
  // Counts line ends, not calls, so an answer split over two reads counts once. Until TableOpened
  // catches up, MayAskForTables() is false; after a blank answer, which opens nothing, it stays
  // so.
  answers_ += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

void RunSoFar::TableOpened(std::string_view name) {
  if (table_count_ == kTablesToCheck) return;
  FileNameBuffer& kept = names_[table_count_];
  const std::size_t length = name.copy(kept.data(), kept.size());
  // The view points into this object's `names_`, so it holds only until the slot is refilled.
  tables_[table_count_++] = std::string_view(kept.data(), length);
}

void RunSoFar::FileCreated(FileId id) {
  created_ = id;
  created_known_ = true;
}

std::size_t TablesToCheck(const RunSoFar& run, std::string_view listed,
                          std::span<std::string_view, kTablesToCheck> tables) {
  const std::span<const std::string_view> given = run.tables();
  std::size_t count = 0;
  for (const std::string_view name : given) tables[count++] = name;
  if (!run.MayAskForTables()) return count;
  while (!listed.empty() && count < tables.size()) {
    const std::size_t end = std::min(listed.find('\0'), listed.size());
    const std::string_view name = listed.substr(0, end);
    // For "A\0B", `end` is 1 and two bytes go; for the last "B", find gives npos and both min
    // calls stop at 1.
    listed.remove_prefix(std::min(end + 1, listed.size()));
    if (name.empty() || std::find(given.begin(), given.end(), name) != given.end()) continue;
    tables[count++] = name;
  }
  return count;
}

}  // namespace tw::web
