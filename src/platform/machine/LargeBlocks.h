#pragma once
// Memory for the bulk stores of a document (records, line entries, cells),
// taken from the kernel in blocks. Blocks of huge-page size are aligned and
// offered to the kernel for huge pages, so that a large document costs a few
// dozen page faults instead of tens of thousands.
#include <cstddef>

namespace qor {

inline constexpr size_t kHugeBlockBytes = size_t{2} << 20;

// Zeroed memory of bytes, aligned to alignment (a power of two, at most
// kHugeBlockBytes), offered for huge pages when hugePages is set. Never
// null: when the kernel refuses, the program ends with "Nicht genug Speicher".
char* MapBlock(size_t bytes, size_t alignment, bool hugePages);
void UnmapBlock(char* block, size_t bytes);

// While on, each block of huge-page size and alignment asked for with huge
// pages has the next one mapped and its pages faulted in on another thread
// (where the kernel zeroes them), for a store that fills block after block
// while it reads. Off waits for that thread and gives back the block not
// taken.
void PrepareBlocksAhead(bool on);

}  // namespace qor
