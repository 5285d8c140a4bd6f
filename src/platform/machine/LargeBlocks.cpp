#include "platform/machine/LargeBlocks.h"

#include <sys/mman.h>

#include <cstdint>
#include <thread>

#include "platform/Machine.h"
#include "platform/machine/QuietThread.h"

namespace qor {

namespace {

constexpr size_t kPage = 4096;

// Null when the kernel refuses.
char* MapAligned(size_t bytes, size_t alignment, bool hugePages) {
  const size_t slack = alignment > kPage ? alignment : 0;
  void* raw = mmap(nullptr, bytes + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  char* start = static_cast<char*>(raw);
  if (slack) {
    // Trim the mapping to the aligned part.
    const size_t over = reinterpret_cast<uintptr_t>(start) & (alignment - 1);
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

// Blocks being faulted in, oldest first, each by a thread of its own: the
// kernel zeroes fresh memory slowly on some machines (a virtual machine's
// first touch of a page), so two are under way at a time.
constexpr int kBlocksAhead = 2;
struct Prepared {
  char* block = nullptr;
  std::thread thread;
  void Wait() {
    if (thread.joinable()) thread.join();
  }
};
struct Ahead {
  bool on = false;
  Prepared blocks[kBlocksAhead];
  int oldest = 0;
  ~Ahead() {  // an exit during a load
    for (Prepared& p : blocks) p.Wait();
  }
};
Ahead ahead;

void FaultIn(char* block) {
  volatile char* p = block;
  for (size_t i = 0; i < kHugeBlockBytes; i += kPage) p[i] = 0;
}

void Prepare(Prepared& p) {
  p.block = MapAligned(kHugeBlockBytes, kHugeBlockBytes, true);
  if (p.block) p.thread = StartQuietThread([b = p.block] { FaultIn(b); });
}

}  // namespace

char* MapBlock(size_t bytes, size_t alignment, bool hugePages) {
  if (ahead.on && bytes == kHugeBlockBytes && alignment == kHugeBlockBytes && hugePages) {
    Prepared& p = ahead.blocks[ahead.oldest];
    ahead.oldest = (ahead.oldest + 1) % kBlocksAhead;
    p.Wait();
    char* ready = p.block;
    Prepare(p);
    if (ready) return ready;
  }
  char* block = MapAligned(bytes, alignment, hugePages);
  if (!block) ExitProgramWithMessage("Nicht genug Speicher", 1);
  return block;
}

void PrepareBlocksAhead(bool on) {
  if (on == ahead.on) return;
  ahead.on = on;
  for (Prepared& p : ahead.blocks) {
    if (on) {
      Prepare(p);
    } else {
      p.Wait();
      UnmapBlock(p.block, kHugeBlockBytes);
      p.block = nullptr;
    }
  }
  ahead.oldest = 0;
}

void UnmapBlock(char* block, size_t bytes) {
  if (block) munmap(block, bytes);
}

}  // namespace qor
