/*
 * Hands out records of one size together with a 32-bit slot number, and finds the slot again from
 * the address. The normal build carves records from mapped blocks and reuses freed ones through a
 * chain kept inside them; with QOR_POOL_PASSTHROUGH each record is its own heap allocation and a
 * table and a map do the naming. Both count the live records and release everything when the count
 * returns to zero, after which earlier slots and addresses mean nothing.
 */
#include "platform/machine/RecordPool.h"

#include <algorithm>
#include <new>

#include "platform/Machine.h"
#include "platform/machine/LargeBlocks.h"

namespace qor {

RecordPool::RecordPool(size_t recordSize) : recordSize_(std::max<size_t>(recordSize, 64)) {
  // Rounded up to a multiple of 8, so that each record in a page-aligned block starts on an 8-byte
  // boundary: 100 becomes 104.
  recordSize_ = (recordSize_ + 7) & ~size_t{7};
}

RecordPool::~RecordPool() { ReleaseAll(); }

#ifdef QOR_POOL_PASSTHROUGH

void* RecordPool::Allocate(uint32_t& slot) {
  void* record = ::operator new(recordSize_);
  if (table_.empty()) table_.push_back(nullptr);  // slot 0 names no record
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
    table_[slot] = record;
  } else {
    slot = static_cast<uint32_t>(table_.size());
    table_.push_back(record);
  }
  slots_[record] = slot;
  ++live_;
  return record;
}

void RecordPool::Free(void* record) {
  if (!record) return;
  const auto found = slots_.find(record);
  if (found != slots_.end()) {
    // The emptied entry makes At return null for the slot and keeps ReleaseAll from deleting the
    // record a second time.
    table_[found->second] = nullptr;
    freeSlots_.push_back(found->second);
    slots_.erase(found);
  }
  ::operator delete(record);
  if (--live_ == 0) ReleaseAll();
}

uint32_t RecordPool::SlotOf(const void* record) const {
  const auto found = slots_.find(record);
  return found == slots_.end() ? 0 : found->second;
}

void RecordPool::ReleaseAll() {
  for (void* record : table_) ::operator delete(record);
  table_.clear();
  freeSlots_.clear();
  slots_.clear();
  live_ = 0;
}

#else

namespace {
// The first block is small, so that a short document costs little; the
// others are huge pages.
constexpr size_t kFirstBlockBytes = size_t{64} << 10;
// 15 of the slot's 32 bits are the index, which leaves 17 for the block: 131072 blocks.
constexpr uint32_t kMaxBlocks = uint32_t{1} << (32 - RecordPool::kSlotShift);
}  // namespace

void RecordPool::AddBlock() {
  if (blocks_.size() >= kMaxBlocks) ExitProgramWithMessage("Nicht genug Speicher", 1);
  const size_t bytes = blocks_.empty() ? kFirstBlockBytes : kHugeBlockBytes;
  const size_t alignment = blocks_.empty() ? 4096 : kHugeBlockBytes;
  // The index has to fit in 15 bits. Records of 64 bytes fill a 2 MiB block with exactly 32768 of
  // them, the most that can be numbered.
  const uint32_t capacity = static_cast<uint32_t>(std::min<size_t>(bytes / recordSize_, kIndexMask + 1));
  blocks_.push_back(Block{MapBlock(bytes, alignment, !blocks_.empty()), bytes, capacity});
  // The block must already be in blocks_, because the comparison looks up addresses there. Sorting
  // is needed as the kernel may place a newer block below an older one.
  const auto at = std::upper_bound(byAddress_.begin(), byAddress_.end(), blocks_.back().base,
                                   [this](const char* base, uint32_t b) { return base < blocks_[b].base; });
  byAddress_.insert(at, static_cast<uint32_t>(blocks_.size() - 1));
  // Slot 0 names no record, so the first record of the first block stays unused.
  used_ = blocks_.size() == 1 ? 1 : 0;
}

void* RecordPool::Allocate(uint32_t& slot) {
  ++live_;
  if (freeSlot_) {
    slot = freeSlot_;
    void* record = At(slot);
    // The first four bytes of a freed record hold the next free slot, and 0 ends the chain.
    freeSlot_ = *static_cast<uint32_t*>(record);
    return record;
  }
  if (blocks_.empty() || used_ == blocks_.back().capacity) AddBlock();
  const uint32_t block = static_cast<uint32_t>(blocks_.size() - 1);
  // Record 5 of block 2 gets slot 2 * 32768 + 5 = 65541, which At takes apart again.
  slot = block << kSlotShift | used_;
  return blocks_[block].base + static_cast<size_t>(used_++) * recordSize_;
}

void RecordPool::Free(void* record) {
  if (!record) return;
  const uint32_t slot = SlotOf(record);
  *static_cast<uint32_t*>(record) = freeSlot_;
  freeSlot_ = slot;
  // This may unmap the record just chained; ReleaseAll clears freeSlot_ too, so the chain is not
  // followed into unmapped memory.
  if (--live_ == 0) ReleaseAll();
}

uint32_t RecordPool::SlotOf(const void* record) const {
  const char* at = static_cast<const char*>(record);
  // The last block that starts at or below the record.
  auto after = std::upper_bound(byAddress_.begin(), byAddress_.end(), at,
                                [this](const char* p, uint32_t b) { return p < blocks_[b].base; });
  if (after == byAddress_.begin()) return 0;
  const uint32_t b = *--after;
  const Block& block = blocks_[b];
  if (at >= block.base + block.bytes) return 0;
  // The division drops the remainder, so an address inside a record also gives that record's slot.
  return b << kSlotShift | static_cast<uint32_t>((at - block.base) / recordSize_);
}

void RecordPool::ReleaseAll() {
  for (const Block& block : blocks_) UnmapBlock(block.base, block.bytes);
  blocks_.clear();
  byAddress_.clear();
  freeSlot_ = 0;
  used_ = 0;
  live_ = 0;
}

#endif

}  // namespace qor
