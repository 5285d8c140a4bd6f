#include "document/LinkStore.h"

#include <cstring>
#include <new>
#include <vector>

#include "base/UpperCase.h"
#include "document/LineStore.h"
#include "platform/Machine.h"
#include "platform/machine/LargeBlocks.h"
#include "platform/machine/RecordPool.h"

namespace qor {

namespace {

constexpr uint32_t kPackedBit = 0x80000000u;
// A run that the index file holds whole is not kept: the reference says
// where its first record lies (after its marker) and how many follow.
constexpr uint32_t kInFileBit = 0x40000000u;
constexpr int kInFileCountShift = 27;
constexpr uint32_t kInFileCountMax = 7;
constexpr uint64_t kInFileLimit = uint64_t{1} << kInFileCountShift;

RecordPool& LinkPool() {
  static RecordPool pool(sizeof(Link));
  return pool;
}

// The packed runs: block b holds the positions from b << kBlockShift on; a
// run starts on a multiple of 4 with its count (4 bytes), then its records:
// label length, label, target length, target (upper case), flags (2 bytes,
// low first), column, extent. A record never crosses a block; where the
// next one did not fit, a byte 0xFF (no label is that long) says so.
constexpr int kBlockShift = 21;
constexpr int kRunShift = 2;
constexpr size_t kFirstBlock = size_t{64} << 10;
constexpr size_t kRunHeader = 4;
constexpr size_t kRecordMax = 1 + kLabelSize + 1 + kTargetSize + 4;
constexpr uint8_t kBlockEnd = 0xFF;
constexpr size_t kMaxBlocks = size_t{1} << (30 + kRunShift - kBlockShift);

struct PackedBlock {
  uint8_t* base;
  size_t bytes;
};

struct Packer {
  std::vector<PackedBlock> blocks;
  size_t at = 0;  // where the next byte goes in the last block
  uint64_t runStart = 0;
  uint32_t count = 0;
  bool open = false;
  bool anyRun = false;  // since the store was last cleared
};
Packer packer;

// The index file the runs kept there are read from, through one window of
// its bytes (the anchor look-up reads them front to back).
struct IndexSource {
  std::unique_ptr<PositionalFile> file;
  bool takesRuns = false;          // new runs may be kept there
  uint64_t windowAt = UINT64_MAX;  // none read yet
  size_t windowBytes = 0;
  std::unique_ptr<uint8_t[]> window;
};
IndexSource indexSource;
constexpr size_t kWindowBytes = size_t{64} << 10;
// A record in the file after its marker: flags, two fields of up to 255
// bytes, column and extent; then the next record's marker.
constexpr size_t kFileRecordMax = 2 + 1 + 255 + 1 + 255 + 2 + 1;
static_assert(kWindowBytes >= kInFileCountMax * kFileRecordMax);

bool InFile(uint32_t ref) { return (ref & (kPackedBit | kInFileBit)) == (kPackedBit | kInFileBit); }
uint32_t InFileCount(uint32_t ref) { return (ref >> kInFileCountShift) & kInFileCountMax; }

// The bytes of the index file from position on, as many as the window holds
// (fewer where the file ends).
const uint8_t* IndexBytes(uint64_t position, size_t& have) {
  IndexSource& source = indexSource;
  if (!source.window) source.window = std::make_unique<uint8_t[]>(kWindowBytes);
  if (source.windowAt == UINT64_MAX || position < source.windowAt ||
      position + kInFileCountMax * kFileRecordMax > source.windowAt + kWindowBytes) {
    source.windowAt = position;
    source.windowBytes = source.file ? source.file->ReadAt(position, source.window.get(), kWindowBytes) : 0;
  }
  const size_t offset = static_cast<size_t>(position - source.windowAt);
  have = source.windowBytes > offset ? source.windowBytes - offset : 0;
  return source.window.get() + offset;
}

const uint8_t* PackedAt(uint64_t position) {
  return packer.blocks[position >> kBlockShift].base + (position & ((uint64_t{1} << kBlockShift) - 1));
}

// Room for n bytes in the last block, else a new block (after marking the
// end of the old one where asked).
uint8_t* Room(size_t n, bool markEnd) {
  if (packer.blocks.empty() || packer.at + n > packer.blocks.back().bytes) {
    if (markEnd && !packer.blocks.empty()) packer.blocks.back().base[packer.at] = kBlockEnd;
    if (packer.blocks.size() == kMaxBlocks) ExitProgramWithMessage("Nicht genug Speicher", 1);
    // Small pages: the packed links are a small part of a document, and a
    // huge page at their end would be mostly empty.
    const size_t bytes = packer.blocks.empty() ? kFirstBlock : kHugeBlockBytes;
    packer.blocks.push_back({reinterpret_cast<uint8_t*>(MapBlock(bytes, 4096, false)), bytes});
    packer.at = 0;
  }
  return packer.blocks.back().base + packer.at;
}

uint32_t CountAt(uint64_t run) {
  uint32_t count = 0;
  std::memcpy(&count, PackedAt(run), sizeof count);
  return count;
}

uint64_t RunOf(uint32_t ref) { return static_cast<uint64_t>(ref & ~kPackedBit) << kRunShift; }

// Walks the records of a run the index file holds, read as the loader reads
// them. Where the file no longer holds them (it has been cut short or
// changed), the records that are there count and the fault is noted.
template <typename Visit>
void ForEachInFile(uint32_t ref, Visit visit) {
  size_t have = 0;
  const uint8_t* p = IndexBytes(ref & (kInFileLimit - 1), have);
  size_t at = 0;
  for (uint32_t n = InFileCount(ref); n > 0; --n) {
    if (at + 2 > have) {
      NoteTextFault();
      return;
    }
    const uint16_t flags = static_cast<uint16_t>(p[at] | p[at + 1] << 8);
    at += 2;
    if (at >= have) {
      NoteTextFault();
      return;
    }
    const size_t labelLength = p[at];
    const size_t labelAt = at + 1;
    at = labelAt + labelLength;
    if (at >= have) {
      NoteTextFault();
      return;
    }
    const size_t targetLength = p[at];
    const size_t targetAt = at + 1;
    at = targetAt + targetLength + 2;
    if (at > have || (n > 1 && (at >= have || p[at] != kLinkMarker))) {
      NoteTextFault();
      return;
    }
    // Cut and in upper case, as a packed record holds them.
    uint8_t target[kTargetSize];
    const size_t kept = targetLength < kTargetSize ? targetLength : kTargetSize;
    for (size_t i = 0; i < kept; ++i) target[i] = UpperCase(p[targetAt + i]);
    visit(flags, p + labelAt, labelLength < kLabelSize ? labelLength : kLabelSize, target, kept, p[at - 2], p[at - 1]);
    ++at;  // the next record's marker
  }
}

// Walks the records of a run in file order.
template <typename Visit>
void ForEachPacked(uint32_t ref, Visit visit) {
  if (InFile(ref)) {
    ForEachInFile(ref, visit);
    return;
  }
  const uint64_t run = RunOf(ref);
  size_t block = static_cast<size_t>(run >> kBlockShift);
  const uint8_t* p = PackedAt(run) + kRunHeader;
  for (uint32_t n = CountAt(run); n > 0; --n) {
    if (*p == kBlockEnd) p = packer.blocks[++block].base;
    const uint8_t* label = p + 1;
    const size_t labelLength = p[0];
    const uint8_t* target = label + labelLength + 1;
    const size_t targetLength = label[labelLength];
    const uint8_t* tail = target + targetLength;
    visit(static_cast<uint16_t>(tail[0] | tail[1] << 8), label, labelLength, target, targetLength, tail[2], tail[3]);
    p = tail + 4;
  }
}

// A stable sort by the 8-bit column: the order InsertLinkByColumn gives the
// links one at a time into an empty chain, O(n) however many there are.
Link* SortedByColumn(Link* first) {
  Link* heads[256] = {};
  Link* tails[256] = {};
  for (Link* l = first; l;) {
    Link* next = l->next;
    l->next = nullptr;
    if (heads[l->column])
      tails[l->column]->next = l;
    else
      heads[l->column] = l;
    tails[l->column] = l;
    l = next;
  }
  Link* sorted = nullptr;
  Link* last = nullptr;
  for (int c = 0; c < 256; ++c) {
    if (!heads[c]) continue;
    if (last)
      last->next = heads[c];
    else
      sorted = heads[c];
    last = tails[c];
  }
  return sorted;
}

Link* Unpack(uint32_t ref) {
  Link* head = nullptr;
  Link* tail = nullptr;
  bool ordered = true;
  ForEachPacked(ref, [&](uint16_t flags, const uint8_t* label, size_t labelLength, const uint8_t* target,
                         size_t targetLength, uint8_t column, uint8_t extent) {
    Link* link = AllocateLink();
    link->flags = flags;
    std::memcpy(link->labelName, label, labelLength);
    std::memcpy(link->target, target, targetLength);
    link->column = column;
    link->extent = extent;
    if (!head) {
      head = link;
    } else {
      if (column < tail->column) ordered = false;
      tail->next = link;
    }
    tail = link;
  });
  return ordered ? head : SortedByColumn(head);
}

}  // namespace

Link* AllocateLink() {
  uint32_t slot = 0;
  void* record = LinkPool().Allocate(slot);
  if (slot & kPackedBit) ExitProgramWithMessage("Nicht genug Speicher", 1);
  return new (record) Link{};
}

void ReleaseLink(Link* link) {
  link->~Link();
  LinkPool().Free(link);
}

Link* LinkOfSlot(uint32_t slot) { return static_cast<Link*>(LinkPool().At(slot)); }
uint32_t SlotOfLink(const Link* link) { return link ? LinkPool().SlotOf(link) : 0; }

Link* ChainOf(Line& line) {
  if (!(line.LinkRef() & kPackedBit)) return LinkOfSlot(line.LinkRef());
  Link* first = Unpack(line.LinkRef());
  line.SetLinkRef(SlotOfLink(first));
  return first;
}

void SetChain(Line& line, Link* first) { line.SetLinkRef(SlotOfLink(first)); }

bool HoldsAnchor(const Line& line, const char* label) {
  if (!(line.LinkRef() & kPackedBit)) {
    for (const Link* l = LinkOfSlot(line.LinkRef()); l; l = l->next)
      if (!l->IsReference() && std::strncmp(l->labelName, label, kLabelSize) == 0) return true;
    return false;
  }
  bool found = false;
  ForEachPacked(line.LinkRef(),
                [&](uint16_t flags, const uint8_t* name, size_t length, const uint8_t*, size_t, uint8_t, uint8_t) {
                  if (found || (flags & kLinkReference)) return;
                  char field[kLabelSize] = {};
                  std::memcpy(field, name, length);
                  found = std::strncmp(field, label, kLabelSize) == 0;
                });
  return found;
}

size_t LinkCountOf(const Line& line) {
  if (InFile(line.LinkRef())) return InFileCount(line.LinkRef());
  if (line.LinkRef() & kPackedBit) return CountAt(RunOf(line.LinkRef()));
  size_t n = 0;
  for (const Link* l = LinkOfSlot(line.LinkRef()); l; l = l->next) ++n;
  return n;
}

size_t FreeLinksOf(Line& line) {
  size_t n = 0;
  if (InFile(line.LinkRef())) {
    n = InFileCount(line.LinkRef());
  } else if (line.LinkRef() & kPackedBit) {
    n = CountAt(RunOf(line.LinkRef()));
  } else {
    for (Link* l = LinkOfSlot(line.LinkRef()); l; ++n) {
      Link* next = l->next;
      ReleaseLink(l);
      l = next;
    }
  }
  line.SetLinkRef(0);
  return n;
}

void ClearPackedLinks() {
  for (const PackedBlock& block : packer.blocks) UnmapBlock(reinterpret_cast<char*>(block.base), block.bytes);
  packer = Packer{};
  indexSource = IndexSource{};
}

void UseIndexFile(std::unique_ptr<PositionalFile> file) {
  // Runs already packed may have come from another file (whose runs kept
  // there still read it): then every new run stays packed.
  if (packer.anyRun || indexSource.file) {
    indexSource.takesRuns = false;
    return;
  }
  indexSource = IndexSource{};
  indexSource.file = std::move(file);
  indexSource.takesRuns = indexSource.file != nullptr;
}

void AddPackedLink(uint16_t flags, const uint8_t* label, size_t labelLength, const uint8_t* target, size_t targetLength,
                   uint8_t column, uint8_t extent) {
  if (!packer.open) {
    packer.at = (packer.at + 3) & ~size_t{3};
    Room(kRunHeader + kRecordMax + 1, false);
    packer.runStart = (static_cast<uint64_t>(packer.blocks.size() - 1) << kBlockShift) + packer.at;
    packer.at += kRunHeader;
    packer.open = true;
  }
  // One byte more than the record, so that an end mark always fits after it.
  uint8_t* p = Room(kRecordMax + 1, true);
  if (labelLength > kLabelSize) labelLength = kLabelSize;
  if (targetLength > kTargetSize) targetLength = kTargetSize;
  *p++ = static_cast<uint8_t>(labelLength);
  std::memcpy(p, label, labelLength);
  p += labelLength;
  *p++ = static_cast<uint8_t>(targetLength);
  // The target in upper case, as a record holds it.
  for (size_t i = 0; i < targetLength; ++i) *p++ = UpperCase(target[i]);
  *p++ = static_cast<uint8_t>(flags);
  *p++ = static_cast<uint8_t>(flags >> 8);
  *p++ = column;
  *p++ = extent;
  packer.at = static_cast<size_t>(p - packer.blocks.back().base);
  ++packer.count;
}

uint32_t RunInFileRef(uint64_t filePosition, uint32_t count) {
  if (!indexSource.takesRuns || count == 0 || count > kInFileCountMax || filePosition >= kInFileLimit) return 0;
  return kPackedBit | kInFileBit | count << kInFileCountShift | static_cast<uint32_t>(filePosition);
}

void NoteRunsInFile() { packer.anyRun = true; }

uint32_t FinishLinkRun(uint64_t filePosition, bool wholeInFile) {
  if (!packer.open) return 0;
  packer.open = false;
  packer.anyRun = true;
  const uint64_t lastBlock = packer.blocks.size() - 1;
  const uint32_t inFile =
      wholeInFile && packer.runStart >> kBlockShift == lastBlock ? RunInFileRef(filePosition, packer.count) : 0;
  if (inFile) {
    // The packed bytes are given back for the next run.
    packer.at = static_cast<size_t>(packer.runStart & ((uint64_t{1} << kBlockShift) - 1));
    packer.count = 0;
    return inFile;
  }
  std::memcpy(const_cast<uint8_t*>(PackedAt(packer.runStart)), &packer.count, sizeof packer.count);
  packer.count = 0;
  return kPackedBit | static_cast<uint32_t>(packer.runStart >> kRunShift);
}

}  // namespace qor
