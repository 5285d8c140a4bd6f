#include "document/LineStore.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "document/LinkStore.h"
#include "platform/Machine.h"
#include "platform/machine/LargeBlocks.h"
#include "platform/machine/RecordPool.h"

namespace qor {

using namespace line_store;

Ends line_store::ends;

namespace {

static_assert(sizeof(Chunk) <= kChunkHeader);
static_assert(kChunkHeader % alignof(Line) == 0);

// The text store: block b holds the positions from b << kTextShift on. The
// first block is small, so that a short document costs little.
constexpr int kTextShift = kTextBlockShift;
constexpr size_t kFirstTextBlock = size_t{64} << 10;

std::vector<TextBlock> textBlocks;

RecordPool& OwnCellsPool() {
  static RecordPool pool(kLineCells);
  return pool;
}

Chunk* ChunkOf(const void* inLine) {
  // Chunks are aligned to their size: step back by the offset within one.
  const size_t within = reinterpret_cast<uintptr_t>(inLine) & (uintptr_t{kChunkBytes} - 1);
  return reinterpret_cast<Chunk*>(const_cast<char*>(static_cast<const char*>(inLine) - within));
}

uint32_t IndexOf(const Chunk* chunk, const void* inLine) {
  const uintptr_t offset = reinterpret_cast<uintptr_t>(inLine) - reinterpret_cast<uintptr_t>(chunk) - kChunkHeader;
  return static_cast<uint32_t>(offset / sizeof(Line));
}

// The entry that an address inside it belongs to (the members computed from
// the line's place give their own address).
Line* EntryFrom(const void* inLine) {
  Chunk* chunk = ChunkOf(inLine);
  return EntryAt(chunk, IndexOf(chunk, inLine));
}

bool Deleted(const Line* line) { return line->cellCount == kDeletedMark; }

Chunk* NewChunkAfter(Chunk* before) {
  // The first chunk is not offered for huge pages: a short document touches
  // a page of it, not two megabytes.
  Chunk* chunk = new (MapBlock(kChunkBytes, kChunkBytes, ends.first != nullptr)) Chunk{};
  chunk->previous = before;
  chunk->next = before ? before->next : ends.first;
  if (chunk->next)
    chunk->next->previous = chunk;
  else
    ends.last = chunk;
  if (before)
    before->next = chunk;
  else
    ends.first = chunk;
  return chunk;
}

void RemoveChunk(Chunk* chunk) {
  if (chunk->previous)
    chunk->previous->next = chunk->next;
  else
    ends.first = chunk->next;
  if (chunk->next)
    chunk->next->previous = chunk->previous;
  else
    ends.last = chunk->previous;
  UnmapBlock(reinterpret_cast<char*>(chunk), kChunkBytes);
}

// Moves the data of an entry (the computed members stay where they are);
// the chunks' break counts are worked out again afterwards (CountBreaks).
void MoveEntry(Line* to, const Line* from) {
  to->breakBit = from->breakBit;
  to->highlighted = from->highlighted;
  to->cellCount = from->cellCount;
  to->linkRef = from->linkRef;
  to->cellsAt = from->cellsAt;
}

void CountBreaks(Chunk* chunk) {
  const uint32_t end = chunk->count + (chunk->open ? 1 : 0);
  uint32_t breaks = 0;
  for (uint32_t i = 0; i < end; ++i) breaks += EntryAt(chunk, i)->breakBit ? 1 : 0;
  chunk->breaks = breaks;
}

Line* Construct(Chunk* chunk, uint32_t index) {
  return new (reinterpret_cast<char*>(chunk) + kChunkHeader + index * sizeof(Line)) Line();
}

// A line pointer into the moved entries first..end of from moves along.
void Follow(Line*& pointer, Chunk* from, uint32_t first, uint32_t end, Chunk* to, uint32_t toFirst) {
  if (!pointer || ChunkOf(pointer) != from) return;
  const uint32_t i = IndexOf(from, pointer);
  if (i >= first && i < end) pointer = EntryAt(to, toFirst + (i - first));
}

void FollowDocument(Chunk* from, uint32_t first, uint32_t end, Chunk* to, uint32_t toFirst) {
  Document& doc = DocumentForLineStore();
  Follow(doc.firstLine, from, first, end, to, toFirst);
  Follow(doc.topLine, from, first, end, to, toFirst);
  Follow(doc.bottomLine, from, first, end, to, toFirst);
}

void FreeOwnCells(const Line& line) {
  if (line.cellCount == kOwnCellsMark) OwnCellsPool().Free(OwnCellsPool().At(static_cast<uint32_t>(line.cellsAt)));
}

}  // namespace

Chunk* line_store::AddChunk() { return NewChunkAfter(ends.last); }

const char* line_store::TextAt(uint64_t position) {
  return textBlocks[position >> kTextShift].base + (position & ((uint64_t{1} << kTextShift) - 1));
}

std::string_view StoredCells(const Line& line) {
  if (line.cellCount == kOwnCellsMark)
    return {static_cast<const char*>(OwnCellsPool().At(static_cast<uint32_t>(line.cellsAt))),
            static_cast<size_t>(kLineCells)};
  if (line.cellCount == 0 || line.cellCount == kDeletedMark) return {};
  return {TextAt(line.cellsAt), line.cellCount};
}

void CopyCells(const Line& line, char* cells) {
  const std::string_view stored = StoredCells(line);
  if (!stored.empty()) std::memcpy(cells, stored.data(), stored.size());
  std::memset(cells + stored.size(), 0, kLineCells - stored.size());
}

Line* NextLine(const Line* line) {
  Chunk* c = ChunkOf(line);
  uint32_t i = IndexOf(c, line) + 1;
  for (;;) {
    for (; i < c->count; ++i)
      if (!Deleted(EntryAt(c, i))) return EntryAt(c, i);
    c = c->next;
    if (!c) return nullptr;
    i = 0;
  }
}

Line* PreviousLine(const Line* line) {
  Chunk* c = ChunkOf(line);
  uint32_t i = IndexOf(c, line);
  for (;;) {
    while (i > 0)
      if (!Deleted(EntryAt(c, --i))) return EntryAt(c, i);
    c = c->previous;
    if (!c) return nullptr;
    i = c->count;
  }
}

void DropOpenEntry() {
  Chunk* c = ends.last;
  if (!c || !c->open) return;
  c->open = false;
  Line* dropped = EntryAt(c, c->count);
  if (dropped->breakBit) --c->breaks;
  FreeOwnCells(*dropped);
  if (c->count == 0) RemoveChunk(c);
}

Line* OpenedEntry() { return ends.last && ends.last->open ? EntryAt(ends.last, ends.last->count) : nullptr; }

Line* AppendEntry() {
  Line* line = OpenEntry();
  ShowOpenEntry();
  return line;
}

Line* InsertEntryAfter(Line* line) {
  Chunk* c = ChunkOf(line);
  const uint32_t i = IndexOf(c, line);
  if (c == ends.last && i + 1 == c->count && !c->open) return AppendEntry();
  if (c->count == kChunkLines) {
    // A full chunk: the lines behind go to a new chunk.
    Chunk* rest = NewChunkAfter(c);
    const uint32_t moved = c->count - (i + 1);
    for (uint32_t k = 0; k < moved; ++k) MoveEntry(Construct(rest, k), EntryAt(c, i + 1 + k));
    rest->count = moved;
    FollowDocument(c, i + 1, c->count, rest, 0);
    c->count = i + 1;
    CountBreaks(rest);
    if (moved == 0) {
      // Nothing moved: the new line is the first of the new chunk.
      rest->count = 1;
      CountBreaks(c);
      return Construct(rest, 0);
    }
  } else {
    for (uint32_t k = c->count; k > i + 1; --k) MoveEntry(Construct(c, k), EntryAt(c, k - 1));
    FollowDocument(c, i + 1, c->count, c, i + 2);
  }
  ++c->count;
  Line* added = Construct(c, i + 1);
  CountBreaks(c);
  return added;
}

void RemoveEntry(Line* line) {
  Chunk* c = ChunkOf(line);
  const uint32_t i = IndexOf(c, line);
  FreeOwnCells(*line);
  if (line->breakBit) --c->breaks;
  line->breakBit = false;
  line->cellCount = kDeletedMark;
  line->linkRef = 0;
  if (i + 1 != c->count || c->open) return;
  // The last entries of a chunk go for good.
  while (c->count > 0 && Deleted(EntryAt(c, c->count - 1))) --c->count;
  if (c->count == 0) RemoveChunk(c);
}

void ClearStore() {
  ForEachEntry([](Line& line) { FreeOwnCells(line); });
  for (Chunk* c = ends.first; c;) {
    Chunk* next = c->next;
    UnmapBlock(reinterpret_cast<char*>(c), kChunkBytes);
    c = next;
  }
  ends = Ends{};
  for (const TextBlock& block : textBlocks) UnmapBlock(block.base, block.bytes);
  textBlocks.clear();
}

TextBlock AddTextBlock() {
  const bool first = textBlocks.empty();
  TextBlock block;
  block.bytes = first ? kFirstTextBlock : kHugeBlockBytes;
  block.base = MapBlock(block.bytes, first ? 4096 : kHugeBlockBytes, !first);
  block.position = static_cast<uint64_t>(textBlocks.size()) << kTextShift;
  textBlocks.push_back(block);
  return block;
}

char* OwnCells(Line& line) {
  RecordPool& pool = OwnCellsPool();
  if (line.cellCount == kOwnCellsMark) return static_cast<char*>(pool.At(static_cast<uint32_t>(line.cellsAt)));
  uint32_t slot = 0;
  char* cells = static_cast<char*>(pool.Allocate(slot));
  CopyCells(line, cells);
  line.cellsAt = slot;
  line.cellCount = kOwnCellsMark;
  return cells;
}

void ClearCells(Line& line) {
  if (line.cellCount == kOwnCellsMark)
    std::memset(OwnCells(line), 0, kLineCells);
  else
    line.cellCount = 0;
}

Line* LastInSection(const Line* line) {
  Chunk* c = ChunkOf(line);
  Line* last = EntryFrom(line);
  uint32_t i = IndexOf(c, line) + 1;
  for (;;) {
    if (c->breaks == 0) {
      // No break here: the chunk's last line that is not deleted is the
      // furthest so far.
      for (uint32_t k = c->count; k > i; --k)
        if (!Deleted(EntryAt(c, k - 1))) {
          last = EntryAt(c, k - 1);
          break;
        }
    } else {
      for (; i < c->count; ++i) {
        Line* entry = EntryAt(c, i);
        if (Deleted(entry)) continue;
        if (entry->breakBit) return last;
        last = entry;
      }
    }
    c = c->next;
    if (!c) return last;
    i = 0;
  }
}

Line* FirstInSection(const Line* line) {
  Chunk* c = ChunkOf(line);
  Line* first = EntryFrom(line);
  uint32_t i = IndexOf(c, line);
  for (;;) {
    if (c->breaks == 0) {
      for (uint32_t k = 0; k < i; ++k)
        if (!Deleted(EntryAt(c, k))) {
          first = EntryAt(c, k);
          break;
        }
    } else {
      while (i > 0) {
        Line* entry = EntryAt(c, --i);
        if (Deleted(entry)) continue;
        if (entry->breakBit) return first;
        first = entry;
      }
    }
    c = c->previous;
    if (!c) return first;
    i = c->count;
  }
}

// The members computed from the line's place.

SectionBreak::operator bool() const { return EntryFrom(this)->breakBit; }
SectionBreak& SectionBreak::operator=(bool on) {
  Line* line = EntryFrom(this);
  if (line->breakBit != on) {
    line->breakBit = on;
    Chunk* c = ChunkOf(line);
    if (on)
      ++c->breaks;
    else
      --c->breaks;
  }
  return *this;
}

FollowingLine::operator Line*() const { return NextLine(EntryFrom(this)); }
PrecedingLine::operator Line*() const { return PreviousLine(EntryFrom(this)); }

LineLinks::operator Link*() const { return ChainOf(*EntryFrom(this)); }
LineLinks& LineLinks::operator=(Link* first) {
  SetChain(*EntryFrom(this), first);
  return *this;
}

LineText::operator char*() { return OwnCells(*EntryFrom(this)); }
LineText::operator const char*() const { return OwnCells(*EntryFrom(this)); }
char LineText::operator[](int cell) const {
  const std::string_view stored = StoredCells(*EntryFrom(this));
  return cell >= 0 && static_cast<size_t>(cell) < stored.size() ? stored[static_cast<size_t>(cell)] : 0;
}

}  // namespace qor
