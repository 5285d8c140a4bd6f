#pragma once
// The far heap of the PC as a budget: records of documents, pictures and
// levels are counted, and "the largest free block" is what is left.
//
// The default budget is taken from the machine at the first use (a share of
// the memory available then, of the address space the process may still
// take, and of its control group's limit; MachineMemory.h), so that the
// loader's low-memory stop comes before the kernel's out-of-memory killer.
// QOR_HEAP_BUDGET (bytes) overrides it.
#include <cstddef>
#include <cstdint>

namespace qor {

namespace heap_detail {
struct HeapState {
  size_t budget = 0;  // 0: not yet taken from the machine
  size_t inUse = 0;
};
extern HeapState heap;
size_t TakeBudget();
}  // namespace heap_detail

inline void HeapReserve(size_t bytes) { heap_detail::heap.inUse += bytes; }
inline void HeapRelease(size_t bytes) {
  heap_detail::heap.inUse = bytes > heap_detail::heap.inUse ? 0 : heap_detail::heap.inUse - bytes;
}
inline size_t HeapInUse() { return heap_detail::heap.inUse; }
// Largest free block in 16-byte paragraphs.
inline uint32_t LargestFreeParagraphs() {
  using heap_detail::heap;
  const size_t budget = heap.budget ? heap.budget : heap_detail::TakeBudget();
  const size_t left = heap.inUse >= budget ? 0 : budget - heap.inUse;
  const size_t paragraphs = left / 16;
  return paragraphs > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(paragraphs);
}
size_t HeapBudget();
void SetHeapBudget(size_t bytes);
void ResetHeapBudget();

}  // namespace qor
