// The merge stage (distinct count and merged table) on a full record store,
// written to the in-memory platform so that only the stage's own work and
// the rendering of its lines are measured.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "merge/distinct_count.h"
#include "merge/key_index.h"
#include "merge/merged_rows.h"
#include "support/fake_platform.h"
#include "support/padded.h"
#include "tables/record_store.h"
#include "textio/channels.h"

namespace tw {
namespace {

// Shapes of a full store.
enum class Shape : std::int64_t {
  kAllDistinct = 0,   // 5000 examinees with one record each
  kFourEach = 1,      // 1250 examinees in all four tables
  kOneFourTimes = 2,  // one examinee four times, then 4996 with one record
};

void SetRecord(RecordStore& store, std::int32_t at, std::int32_t key, std::int32_t table) {
  // Names share their first bytes, as names of one class tend to.
  char name[24];
  std::snprintf(name, sizeof name, "EXAMINEE-%06d", key);
  store.name[at] = testing::Padded<NameField>(name);
  store.birth[at] = testing::Padded<CodeField>("3A");
  store.tableno[at] = table;
  store.examno[at] = 20000 + at;
  store.score[at] = static_cast<float>(at % 300) + 0.5f;
}

// Records go in table order, as the loader stores them.
void FillStore(RecordStore& store, Shape shape) {
  const std::int32_t per_table = kStoreCapacity / kTableCount;
  for (std::int32_t at = 0; at < kStoreCapacity; ++at) {
    switch (shape) {
      case Shape::kAllDistinct:
        SetRecord(store, at, at, 1 + at / per_table);
        break;
      case Shape::kFourEach:
        SetRecord(store, at, at % per_table, 1 + at / per_table);
        break;
      case Shape::kOneFourTimes:
        SetRecord(store, at, at < kTableCount ? 0 : at, at < kTableCount ? 1 + at : 4);
        break;
    }
  }
}

void BM_MergeStage(benchmark::State& state) {
  const auto store = std::make_unique<RecordStore>();
  const auto index = std::make_unique<KeyIndex>();
  FillStore(*store, static_cast<Shape>(state.range(0)));
  for (auto _ : state) {
    testing::FakePlatform fake;
    fake.AddFile("r.csv");
    Channels io(fake);
    ReportFile& report = io.CreateReport("r.csv");
    index->Build(*store, kStoreCapacity);
    WriteDistinctCount(io.console(), report, *index);
    WriteMergedTable(io.console(), report, *store, *index);
    io.Finish(kExitNormal);
    benchmark::DoNotOptimize(fake.file("r.csv").bytes.size());
  }
  state.SetItemsProcessed(state.iterations() * kStoreCapacity);
}
BENCHMARK(BM_MergeStage)
    ->ArgName("shape")
    ->Arg(static_cast<std::int64_t>(Shape::kAllDistinct))
    ->Arg(static_cast<std::int64_t>(Shape::kFourEach))
    ->Arg(static_cast<std::int64_t>(Shape::kOneFourTimes))
    ->Unit(benchmark::kMicrosecond);

// The index alone, the part that takes the place of the pairwise comparisons.
void BM_KeyIndexBuild(benchmark::State& state) {
  const auto store = std::make_unique<RecordStore>();
  const auto index = std::make_unique<KeyIndex>();
  FillStore(*store, static_cast<Shape>(state.range(0)));
  for (auto _ : state) {
    index->Build(*store, kStoreCapacity);
    benchmark::DoNotOptimize(index->key_count());
  }
  state.SetItemsProcessed(state.iterations() * kStoreCapacity);
}
BENCHMARK(BM_KeyIndexBuild)
    ->ArgName("shape")
    ->Arg(static_cast<std::int64_t>(Shape::kAllDistinct))
    ->Arg(static_cast<std::int64_t>(Shape::kFourEach))
    ->Arg(static_cast<std::int64_t>(Shape::kOneFourTimes))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tw
