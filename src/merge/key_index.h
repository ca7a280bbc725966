// Groups the records of a record store by matching key.
//
// A matching key is a record's name (24 bytes) together with its individual
// code (10 bytes), compared byte for byte as stored: no trimming, no folding.
// Build() visits the records once, hashing each key into an open-addressing
// table, so that the merge stage finds every record of a key without
// comparing each record against all later ones.
//
// Keys are numbered 0, 1, ... in the order of their first records in the
// store, and the records of one key are chained in store order. Records are
// named by their store index (record n at index n - 1).
//
// All storage is fixed and sized for the store's capacity; an index is meant
// to be allocated once per run and rebuilt whenever a stage needs it. Build()
// forgets everything an earlier Build() found.
#ifndef TALLYWEAVE_MERGE_KEY_INDEX_H_
#define TALLYWEAVE_MERGE_KEY_INDEX_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "tables/record_store.h"

namespace tw {

class KeyIndex {
 public:
  static constexpr std::int32_t kNoRecord = -1;

  // Indexes the first `record_count` records of `store` (0 to capacity).
  void Build(const RecordStore& store, std::int32_t record_count);

  // Number of distinct keys among the indexed records.
  std::int32_t key_count() const { return key_count_; }
  // Number of records that share key `key`.
  std::int32_t record_count(std::int32_t key) const { return keys_[key].record_count; }
  // Store index of the first record of key `key`.
  std::int32_t first_record(std::int32_t key) const { return keys_[key].first_record; }
  // Store index of the next record with the same key as `record`, later in
  // the store; kNoRecord after the key's last record.
  std::int32_t next_record(std::int32_t record) const { return next_record_[record]; }

 private:
  // Indexes are kept in 16 bits, which the store's capacity allows: the
  // index is built afresh for every run, and at half the size it costs half
  // the memory pages to fill.
  using Compact = std::int16_t;
  static_assert(kStoreCapacity <= INT16_MAX);

  struct Slot {
    std::uint16_t check = 0;  // the hash bits above those that chose the slot
    Compact key = kNoKey;
  };
  struct Key {
    Compact first_record = kNoRecord;
    Compact last_record = kNoRecord;
    Compact record_count = 0;
  };

  static constexpr Compact kNoKey = -1;
  // A power of two, more than three times the capacity, so that probe
  // sequences stay short even when every record has a key of its own.
  static constexpr std::size_t kSlotCount = 16384;
  static_assert(kSlotCount >= 3 * static_cast<std::size_t>(kStoreCapacity));
  static_assert(kSlotCount <= 65536, "the check holds the upper 16 of 32 hash bits");

  // The key of `record`, added as a new key when no earlier record has it.
  std::int32_t FindOrAddKey(const RecordStore& store, std::int32_t record);
  void Append(std::int32_t key, std::int32_t record);

  std::array<Slot, kSlotCount> slots_;
  std::array<Key, kStoreCapacity> keys_;
  std::array<Compact, kStoreCapacity> next_record_;
  std::int32_t key_count_ = 0;
};

}  // namespace tw

#endif  // TALLYWEAVE_MERGE_KEY_INDEX_H_
