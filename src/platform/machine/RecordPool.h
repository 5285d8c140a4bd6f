#pragma once
// Fixed-size records carved from large blocks: a document of a million
// records costs a few dozen mappings instead of a million heap blocks, and
// freeing the last record gives all of the memory back. Every record also
// has a slot number (never 0), so that a record can be named in 4 bytes.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Under AddressSanitizer every record is its own heap block, so that a use
// after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define QOR_POOL_PASSTHROUGH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QOR_POOL_PASSTHROUGH 1
#endif
#endif

namespace qor {

class RecordPool {
 public:
  // Records of at least 64 bytes, so that a block holds at most 2^15 of them.
  explicit RecordPool(size_t recordSize);
  ~RecordPool();
  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;

  // Uninitialised; never null (ends the program when memory is gone).
  void* Allocate(uint32_t& slot);
  void Free(void* record);
  // The record of a slot; null for slot 0.
  void* At(uint32_t slot) const {
#ifdef QOR_POOL_PASSTHROUGH
    return slot < table_.size() ? table_[slot] : nullptr;
#else
    return slot == 0 ? nullptr : blocks_[slot >> kSlotShift].base + (slot & kIndexMask) * recordSize_;
#endif
  }
  uint32_t SlotOf(const void* record) const;

  static constexpr int kSlotShift = 15;
  static constexpr uint32_t kIndexMask = (1u << kSlotShift) - 1;

 private:
  struct Block {
    char* base;
    size_t bytes;
    uint32_t capacity;  // records
  };
  void AddBlock();
  void ReleaseAll();
  size_t recordSize_;
  size_t live_ = 0;
#ifdef QOR_POOL_PASSTHROUGH
  std::vector<void*> table_;  // slot -> record
  std::vector<uint32_t> freeSlots_;
  std::unordered_map<const void*, uint32_t> slots_;
#else
  std::vector<Block> blocks_;
  std::vector<uint32_t> byAddress_;  // block numbers in the order of their addresses
  uint32_t freeSlot_ = 0;            // first of the freed records, chained through their first bytes
  uint32_t used_ = 0;                // records carved from the newest block
#endif
};

}  // namespace qor
