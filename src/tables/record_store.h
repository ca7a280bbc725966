// The record store and the run counters.
//
// Every record the run accepts from the input tables, up to 5000 over all
// four tables, kept in five parallel fixed arrays. Records are numbered from
// 1 in the order they were read (all of table A, then B, C, D); record n
// lives at index n - 1. The store is allocated once when the run starts and
// never grows.
#ifndef TALLYWEAVE_TABLES_RECORD_STORE_H_
#define TALLYWEAVE_TABLES_RECORD_STORE_H_

#include <array>
#include <cstddef>
#include <cstdint>

namespace tw {

inline constexpr std::int32_t kStoreCapacity = 5000;
inline constexpr std::size_t kNameLength = 24;  // bytes of a name kept
inline constexpr std::size_t kCodeLength = 10;  // bytes of an individual code kept
inline constexpr std::int32_t kTableCount = 4;  // tables A, B, C, D

using NameField = std::array<char, kNameLength>;
using CodeField = std::array<char, kCodeLength>;

struct RecordStore {
  std::array<NameField, kStoreCapacity> name;   // blank-padded, as read
  std::array<CodeField, kStoreCapacity> birth;  // the individual code
  std::array<std::int32_t, kStoreCapacity> examno;
  std::array<float, kStoreCapacity> score;
  std::array<std::int32_t, kStoreCapacity> tableno;  // 1 to 4 for A to D
};

struct RunCounters {
  std::int32_t nrec = 0;                         // records stored so far
  std::array<std::int32_t, kTableCount> ntab{};  // records per table, A at index 0
  std::int32_t ntotal = 0;                       // records held as of the end of the latest table
};

}  // namespace tw

#endif  // TALLYWEAVE_TABLES_RECORD_STORE_H_
