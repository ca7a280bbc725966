// The record store and the run counters.
//
// Every record the run accepts from the input tables, up to 5000 over all
// tables, kept in five parallel fixed arrays. Records are numbered from
// 1 in the order they were read (all of table A, then B, C, D); record n
// lives at index n - 1. The store is allocated once when the run starts and
// never grows.
#ifndef TALLYWEAVE_TABLES_RECORD_STORE_H_
#define TALLYWEAVE_TABLES_RECORD_STORE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tw {

inline constexpr std::int32_t kStoreCapacity = 5000;
inline constexpr std::size_t kNameLength = 24;  // bytes of a name kept
inline constexpr std::size_t kCodeLength = 10;  // bytes of an individual code kept
// The number of tables a run takes. Everything that depends on it is formed
// from it or checked against it when the program is built: the letters,
// the tables asked for, the columns of a merged row, and every text that
// names the tables.
inline constexpr std::int32_t kTableCount = 4;  // tables A, B, C, D

// The tables' letters, A for table index 1, in the order the run asks for
// them.
inline constexpr std::string_view kTableLetters =
    std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ").substr(0, kTableCount);
static_assert(kTableLetters.size() == static_cast<std::size_t>(kTableCount),
              "kTableCount: tables beyond Z have no letter");

// The letter of table `table_index` (1 to kTableCount).
constexpr std::string_view TableLetter(std::int32_t table_index) {
  return kTableLetters.substr(static_cast<std::size_t>(table_index - 1), 1);
}

using NameField = std::array<char, kNameLength>;
using CodeField = std::array<char, kCodeLength>;

struct RecordStore {
  std::array<NameField, kStoreCapacity> name;   // blank-padded, as read
  std::array<CodeField, kStoreCapacity> birth;  // the individual code
  std::array<std::int32_t, kStoreCapacity> examno;
  std::array<float, kStoreCapacity> score;
  std::array<std::int32_t, kStoreCapacity> tableno;  // 1 to kTableCount, A first
};

struct RunCounters {
  std::int32_t nrec = 0;                         // records stored so far
  std::array<std::int32_t, kTableCount> ntab{};  // records per table, A at index 0
  std::int32_t ntotal = 0;                       // records held as of the end of the latest table
};

}  // namespace tw

#endif  // TALLYWEAVE_TABLES_RECORD_STORE_H_
