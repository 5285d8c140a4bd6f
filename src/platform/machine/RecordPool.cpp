#include "platform/machine/RecordPool.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

#include "platform/Machine.h"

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

namespace {
// Chunks are a multiple of the huge-page size, so that the kernel can back
// them with few page faults.
constexpr size_t kChunkBytes = size_t{8} << 20;
}  // namespace

RecordPool::RecordPool(size_t recordSize)
    : recordSize_(recordSize < sizeof(FreeRecord) ? sizeof(FreeRecord) : recordSize) {
  recordSize_ = (recordSize_ + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
}

RecordPool::~RecordPool() { ReleaseAll(); }

void RecordPool::AddChunk() {
  void* chunk = mmap(nullptr, kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (chunk == MAP_FAILED) ExitProgramWithMessage("Nicht genug Speicher", 1);
  madvise(chunk, kChunkBytes, MADV_HUGEPAGE);
  chunks_.push_back(chunk);
  carve_ = static_cast<char*>(chunk);
  carveEnd_ = carve_ + kChunkBytes;
}

void* RecordPool::Allocate() {
#ifdef QOR_POOL_PASSTHROUGH
  ++live_;
  return ::operator new(recordSize_);
#else
  ++live_;
  if (freeList_) {
    FreeRecord* r = freeList_;
    freeList_ = r->next;
    return r;
  }
  if (carveEnd_ - carve_ < static_cast<std::ptrdiff_t>(recordSize_)) AddChunk();
  void* r = carve_;
  carve_ += recordSize_;
  return r;
#endif
}

void RecordPool::Free(void* record) {
  if (!record) return;
#ifdef QOR_POOL_PASSTHROUGH
  --live_;
  ::operator delete(record);
#else
  FreeRecord* r = static_cast<FreeRecord*>(record);
  r->next = freeList_;
  freeList_ = r;
  if (--live_ == 0) ReleaseAll();
#endif
}

void RecordPool::ReleaseAll() {
  for (void* chunk : chunks_) munmap(chunk, kChunkBytes);
  chunks_.clear();
  freeList_ = nullptr;
  carve_ = carveEnd_ = nullptr;
}

}  // namespace qor
