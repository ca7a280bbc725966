// What the page's table check needs to know of the run: the tables it has
// been given so far, in the order given, whether it may still ask for
// more, and the file it created (its report, which existed only because
// the run made it). From that and the files the page lists, the tables to
// check: the ones given, then, while the run may still ask for tables, the
// listed files it has not been given, in list order; four at most, as the
// run takes. Before any answer that is simply the first four listed.
//
// Contract: storage is fixed; names are raw bytes, kept as the run opened
// them (answers cut to the answer buffer, trailing blanks trimmed).
#ifndef TALLYWEAVE_WEB_RUN_SO_FAR_H_
#define TALLYWEAVE_WEB_RUN_SO_FAR_H_

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "tables/record_store.h"
#include "textio/buffers.h"
#include "textio/platform.h"

namespace tw::web {

inline constexpr std::size_t kTablesToCheck = static_cast<std::size_t>(kTableCount);

class RunSoFar {
 public:
  // A run starts: nothing given, nothing created yet. (Before the first
  // run, too, the next run is yet to ask for its tables.)
  void Start() {
    ended_ = false;
    answers_ = 0;
    table_count_ = 0;
    created_known_ = false;
  }
  // The run ended: it asks for nothing more. What it was given is kept
  // until the next run starts.
  void End() { ended_ = true; }
  // Bytes the run read from the console; each line end closes an answer.
  void LineRead(std::string_view bytes);
  // The run opened `name` to read it as a table.
  void TableOpened(std::string_view name);
  // The run created this file.
  void FileCreated(FileId id);

  std::span<const std::string_view> tables() const {
    return std::span(tables_.data(), table_count_);
  }
  // True while the next answer the run reads is the name of a table: every
  // answer so far named a table (a blank for C or D ends the tables, and
  // nothing after them is one) and there is room for another.
  bool MayAskForTables() const {
    return !ended_ && answers_ == table_count_ && table_count_ < kTablesToCheck;
  }
  bool Created(FileId id) const { return created_known_ && created_ == id; }

 private:
  bool ended_ = false;
  std::size_t answers_ = 0;
  std::array<FileNameBuffer, kTablesToCheck> names_{};
  std::array<std::string_view, kTablesToCheck> tables_{};
  std::size_t table_count_ = 0;
  FileId created_;
  bool created_known_ = false;
};

// The tables to check, as described above, into `tables`; returns how many.
// `listed` holds the names of the files the page lists, in list order, each
// ended by a zero byte.
std::size_t TablesToCheck(const RunSoFar& run, std::string_view listed,
                          std::span<std::string_view, kTablesToCheck> tables);

}  // namespace tw::web

#endif  // TALLYWEAVE_WEB_RUN_SO_FAR_H_
