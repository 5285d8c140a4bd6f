#pragma once
// The far heap of the PC as a budget: records of documents, pictures and
// levels are counted, and "the largest free block" is what is left.
#include <cstddef>
#include <cstdint>

namespace qor {

void HeapReserve(size_t bytes);
void HeapRelease(size_t bytes);
size_t HeapInUse();
// Largest free block in 16-byte paragraphs.
uint32_t LargestFreeParagraphs();
// Default budget: plenty for any real document; QOR_HEAP_BUDGET (bytes) overrides it.
void SetHeapBudget(size_t bytes);
void ResetHeapBudget();

}  // namespace qor
