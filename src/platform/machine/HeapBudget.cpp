/*
 * Holds the heap budget with its usage counter, and settles the budget at first use from
 * QOR_HEAP_BUDGET or else from the machine's memory.
 */
#include "platform/machine/HeapBudget.h"
#include "base/ProgramState.h"

#include <cstdlib>

#include "platform/machine/MachineMemory.h"

namespace qor {

namespace heap_detail {

HeapState heap;

size_t TakeBudget() {
  if (heap.budget == 0) {
    if (const char* env = std::getenv("QOR_HEAP_BUDGET"))
      heap.budget = static_cast<size_t>(std::strtoull(env, nullptr, 10));
    if (heap.budget == 0) heap.budget = DefaultHeapBudget(ReadMachineMemory());
    // 0 is reserved for a budget not yet taken; keeping it would repeat the whole inquiry at every
    // call.
    if (heap.budget == 0) heap.budget = 1;
  }
  return heap.budget;
}

}  // namespace heap_detail

size_t HeapBudget() { return heap_detail::TakeBudget(); }

// Passing 0 makes the next use determine the budget afresh.
void SetHeapBudget(size_t bytes) { heap_detail::heap.budget = bytes; }

void ResetHeapBudget() {
  heap_detail::heap.budget = 0;
  heap_detail::heap.inUse = 0;
}
namespace {
const StateReset heapBudgetReset(StateFloor::kMachine, ResetHeapBudget);
}  // namespace

}  // namespace qor
