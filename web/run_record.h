// What the run has told the page so far (RunObserver): the tables it was
// given, in the order given, and whether it may still ask for more. From
// that and the files the page lists, the tables the page's check looks at:
// the ones given, then, while the run may still ask for tables, the listed
// files it has not been given, in list order; as many at most as the run
// takes. Before any answer that is simply the first ones listed.
//
// Contract: storage is fixed and nothing is allocated; names are raw bytes,
// as the run opens them. A record is made afresh for each run.
#ifndef TALLYWEAVE_WEB_RUN_RECORD_H_
#define TALLYWEAVE_WEB_RUN_RECORD_H_

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "run/run.h"
#include "tables/record_store.h"
#include "textio/buffers.h"

namespace tw::web {

inline constexpr std::size_t kTablesToCheck = static_cast<std::size_t>(kTableCount);

class RunRecord : public RunObserver {
 public:
  void TableNamed(std::string_view letter, std::string_view name) override;
  void TablesEnded() override { tables_ended_ = true; }
  void RunEnded(int /*status*/) override { ended_ = true; }

  std::size_t table_count() const { return table_count_; }
  // The name of the `index`th table given, the first at 0.
  std::string_view table(std::size_t index) const {
    return std::string_view(names_[index].data(), lengths_[index]);
  }
  // True while the run may still ask for a table: it has not ended, nor
  // said that it asks for no more, and there is room for another.
  bool MayAskForTables() const {
    return !ended_ && !tables_ended_ && table_count_ < kTablesToCheck;
  }

 private:
  std::array<FileNameBuffer, kTablesToCheck> names_{};
  std::array<std::size_t, kTablesToCheck> lengths_{};
  std::size_t table_count_ = 0;
  bool tables_ended_ = false;
  bool ended_ = false;
};

// The tables to check, as described above, into `tables`; returns how many.
// `listed` holds the names of the files the page lists, in list order, each
// ended by a zero byte. The views point into `run` and `listed`.
std::size_t TablesToCheck(const RunRecord& run, std::string_view listed,
                          std::span<std::string_view, kTablesToCheck> tables);

}  // namespace tw::web

#endif  // TALLYWEAVE_WEB_RUN_RECORD_H_
