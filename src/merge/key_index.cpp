#include "merge/key_index.h"

#include <cstring>

namespace tw {
namespace {

std::uint64_t LoadWord(const char* bytes, std::size_t size) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, size);
  return word;
}

// Mixes the 34 key bytes eight at a time. The hash only places keys in the
// table; equal hashes are always confirmed by comparing the bytes, so the
// byte order of the machine does not matter.
std::uint32_t HashKey(const NameField& name, const CodeField& code) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  const std::uint64_t words[] = {
      LoadWord(name.data(), 8), LoadWord(name.data() + 8, 8), LoadWord(name.data() + 16, 8),
      LoadWord(code.data(), 8), LoadWord(code.data() + 8, 2),
  };
  std::uint64_t hash = 0;
  for (const std::uint64_t word : words) {
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  return static_cast<std::uint32_t>(hash >> 32);
}

bool SameKey(const RecordStore& store, std::int32_t a, std::int32_t b) {
  return store.name[a] == store.name[b] && store.birth[a] == store.birth[b];
}

}  // namespace

void KeyIndex::Build(const RecordStore& store, std::int32_t record_count) {
  slots_.fill(Slot{});
  key_count_ = 0;
  for (std::int32_t record = 0; record < record_count; ++record) {
    Append(FindOrAddKey(store, record), record);
  }
}

std::int32_t KeyIndex::FindOrAddKey(const RecordStore& store, std::int32_t record) {
  const std::uint32_t hash = HashKey(store.name[record], store.birth[record]);
  const auto check = static_cast<std::uint16_t>(hash >> 16);
  // Linear probing; the table never fills, since it has more slots than the
  // store has records, so an empty slot always ends the search.
  for (std::size_t at = hash & (kSlotCount - 1);; at = (at + 1) & (kSlotCount - 1)) {
    Slot& slot = slots_[at];
    if (slot.key == kNoKey) {
      slot = {check, static_cast<Compact>(key_count_)};
      keys_[static_cast<std::size_t>(key_count_)] = Key{};
      return key_count_++;
    }
    if (slot.check == check &&
        SameKey(store, keys_[static_cast<std::size_t>(slot.key)].first_record, record)) {
      return slot.key;
    }
  }
}

void KeyIndex::Append(std::int32_t key, std::int32_t record) {
  Key& entry = keys_[static_cast<std::size_t>(key)];
  const auto compact = static_cast<Compact>(record);
  if (entry.record_count == 0) {
    entry.first_record = compact;
  } else {
    next_record_[static_cast<std::size_t>(entry.last_record)] = compact;
  }
  entry.last_record = compact;
  next_record_[static_cast<std::size_t>(record)] = kNoRecord;
  ++entry.record_count;
}

}  // namespace tw
