/*
 * Maps anonymous memory straight from the kernel and unmaps it again. The size is not stored, so
 * UnmapBlock needs the same byte count that MapBlock was given.
 */
#include "platform/machine/LargeBlocks.h"

#include <sys/mman.h>

#include <cstdint>

#include "platform/Machine.h"

namespace qor {

char* MapBlock(size_t bytes, size_t alignment, bool hugePages) {
  const size_t page = 4096;
  // mmap promises page alignment only; a stricter alignment maps that much extra, enough for an
  // aligned start.
  const size_t slack = alignment > page ? alignment : 0;
  void* raw = mmap(nullptr, bytes + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) ExitProgramWithMessage("Nicht genug Speicher", 1);
  char* start = static_cast<char*>(raw);
  if (slack) {
    // Trim the mapping to the aligned part.
    const size_t over = reinterpret_cast<uintptr_t>(start) & (alignment - 1);
    // With 2 MiB alignment and a start 0x1000 past a boundary, the block begins 0x1FF000 further
    // on.
    char* aligned = over ? start + (alignment - over) : start;
    if (aligned > start) munmap(start, static_cast<size_t>(aligned - start));
    char* end = aligned + bytes;
    char* rawEnd = start + bytes + slack;
    if (rawEnd > end) munmap(end, static_cast<size_t>(rawEnd - end));
    start = aligned;
  }
  if (hugePages) madvise(start, bytes, MADV_HUGEPAGE);
  return start;
}

void UnmapBlock(char* block, size_t bytes) {
  if (block) munmap(block, bytes);
}

}  // namespace qor
