#include "platform/machine/HeapBudget.h"
#include "base/ProgramState.h"

#include <cstdlib>

namespace qor {

namespace {
constexpr size_t kDefaultBudget = size_t{8} << 30;
struct HeapState {
  size_t budget = 0;
  size_t inUse = 0;
};
HeapState heap;

size_t Budget() {
  if (heap.budget == 0) {
    heap.budget = kDefaultBudget;
    if (const char* env = std::getenv("QOR_HEAP_BUDGET")) {
      const unsigned long long v = std::strtoull(env, nullptr, 10);
      if (v > 0) heap.budget = static_cast<size_t>(v);
    }
  }
  return heap.budget;
}
}  // namespace

void HeapReserve(size_t bytes) { heap.inUse += bytes; }
void HeapRelease(size_t bytes) { heap.inUse = bytes > heap.inUse ? 0 : heap.inUse - bytes; }
size_t HeapInUse() { return heap.inUse; }

uint32_t LargestFreeParagraphs() {
  const size_t budget = Budget();
  const size_t left = heap.inUse >= budget ? 0 : budget - heap.inUse;
  const size_t paragraphs = left / 16;
  return paragraphs > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(paragraphs);
}

void SetHeapBudget(size_t bytes) { heap.budget = bytes; }
void ResetHeapBudget() {
  heap.budget = 0;
  heap.inUse = 0;
}
namespace {
const StateReset heapBudgetReset(StateFloor::kMachine, ResetHeapBudget);
}  // namespace

}  // namespace qor
