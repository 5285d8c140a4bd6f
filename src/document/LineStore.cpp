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
// Entries start right behind the header, so its size must keep them aligned.
static_assert(kChunkHeader % alignof(Line) == 0);

// The text file and the cache of its pages: a page is read whole when a
// line in it is first looked at. A page shows several thousand lines, so a
// page step reads from the file once in many.
struct TextSource {
  std::unique_ptr<PositionalFile> file;
  uint64_t size = 0;  // when it was given
  bool fault = false;
  bool faultTaken = false;
};
TextSource source;

constexpr size_t kPageBytes = size_t{64} << 10;
constexpr int kCachePages = 16;
struct CachePage {
  uint64_t index = UINT64_MAX;
  size_t valid = 0;
  std::unique_ptr<char[]> bytes;
};
CachePage cache[kCachePages];
int nextVictim = 0;
// Lines that lie across two pages are put together here; a few views stay valid.
char joined[4][kLineCells];
int nextJoined = 0;

void ForgetCache() {
  for (CachePage& page : cache) page.index = UINT64_MAX;
}

const CachePage& PageOf(uint64_t index) {
  for (const CachePage& page : cache)
    if (page.index == index) return page;
  CachePage& page = cache[nextVictim];
  nextVictim = (nextVictim + 1) % kCachePages;
  if (!page.bytes) page.bytes = std::make_unique<char[]>(kPageBytes);
  page.index = index;
  page.valid = ReadTextFile(index * kPageBytes, reinterpret_cast<uint8_t*>(page.bytes.get()), kPageBytes);
  return page;
}

// The count bytes at position as far as the file holds them.
std::string_view FileCells(uint64_t position, size_t count) {
  const uint64_t index = position / kPageBytes;
  const size_t offset = static_cast<size_t>(position % kPageBytes);
  const CachePage& page = PageOf(index);
  if (offset + count <= kPageBytes) {
    const size_t there = page.valid > offset ? page.valid - offset : 0;
    if (there < count) NoteTextFault();
    return {page.bytes.get() + offset, there < count ? there : count};
  }
  // Across two pages.
  char* out = joined[nextJoined];
  nextJoined = (nextJoined + 1) % 4;
  const size_t head = kPageBytes - offset;
  size_t got = page.valid > offset ? page.valid - offset : 0;
  if (got > head) got = head;
  std::memcpy(out, page.bytes.get() + offset, got);
  if (got == head) {
    const CachePage& next = PageOf(index + 1);
    const size_t tail = count - head < next.valid ? count - head : next.valid;
    std::memcpy(out + head, next.bytes.get(), tail);
    got += tail;
  }
  if (got < count) NoteTextFault();
  return {out, got};
}

RecordPool& OwnCellsPool() {
  static RecordPool pool(kLineCells);
  return pool;
}

Chunk* ChunkOf(const void* inLine) {
  // Chunks are aligned to their size: step back by the offset within one.
  const size_t within = reinterpret_cast<uintptr_t>(inLine) & (uintptr_t{kChunkBytes} - 1);
  // Works only because NewChunkAfter maps each chunk at a multiple of its own size.
  return reinterpret_cast<Chunk*>(const_cast<char*>(static_cast<const char*>(inLine) - within));
}

uint32_t IndexOf(const Chunk* chunk, const void* inLine) {
  const uintptr_t offset = reinterpret_cast<uintptr_t>(inLine) - reinterpret_cast<uintptr_t>(chunk) - kChunkHeader;
  // The division rounds down, so an address inside an entry gives that entry: 40 bytes behind the
  // header is 40 / 16 = index 2.
  return static_cast<uint32_t>(offset / sizeof(Line));
}

// The entry that an address inside it belongs to (the members computed from
// the line's place give their own address).
Line* EntryFrom(const void* inLine) {
  Chunk* chunk = ChunkOf(inLine);
  return EntryAt(chunk, IndexOf(chunk, inLine));
}

bool Deleted(const Line* line) { return line->cellCount == kDeletedMark; }

Chunk* PlaceChunkAfter(char* mapped, Chunk* before) {
  Chunk* chunk = new (mapped) Chunk{};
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

Chunk* NewChunkAfter(Chunk* before) {
  // The first chunk is not offered for huge pages: a short document touches
  // a page of it, not two megabytes.
  return PlaceChunkAfter(MapBlock(kChunkBytes, kChunkBytes, ends.first != nullptr), before);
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
  to->SetLinkRef(from->LinkRef());
  to->SetCellsAt(from->CellsAt());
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
  // A pointer into another chunk stays, as does one before first.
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
  if (line.cellCount == kOwnCellsMark) OwnCellsPool().Free(OwnCellsPool().At(static_cast<uint32_t>(line.CellsAt())));
}

}  // namespace

Chunk* line_store::AddChunk() { return NewChunkAfter(ends.last); }
char* line_store::MapChunk() { return MapBlock(kChunkBytes, kChunkBytes, true); }
Chunk* line_store::AppendMappedChunk(char* mapped) { return PlaceChunkAfter(mapped, ends.last); }
void line_store::UnmapChunk(char* mapped) { UnmapBlock(mapped, kChunkBytes); }
Chunk* line_store::ChunkOfEntry(const Line* line) { return ChunkOf(line); }
uint32_t line_store::IndexInChunk(const Chunk* chunk, const Line* line) { return IndexOf(chunk, line); }

void UseTextFile(std::unique_ptr<PositionalFile> file) {
  source = TextSource{};
  source.size = file ? file->Size() : 0;
  source.file = std::move(file);
  ForgetCache();
}

size_t ReadTextFile(uint64_t position, uint8_t* buffer, size_t n) {
  const size_t got = source.file ? source.file->ReadAt(position, buffer, n) : 0;
  if (got < n && position + got < source.size) NoteTextFault();
  return got;
}

PositionalFile* TextFileForReadAhead() { return source.file.get(); }

void NoteTextFault() {
  source.fault = true;
  // From now on lines show what the file holds, not what it held.
  ForgetCache();
}

void CheckTextFile() {
  if (!source.file) return;
  const uint64_t now = source.file->Size();
  if (now < source.size) NoteTextFault();
  source.size = now;
}

bool TakeTextFault() {
  if (!source.fault || source.faultTaken) return false;
  source.faultTaken = true;
  return true;
}

std::string_view StoredCells(const Line& line) {
  if (line.cellCount == kOwnCellsMark) {
    // Up to the last cell that is not zero, as a line read from the file.
    const char* cells = static_cast<const char*>(OwnCellsPool().At(static_cast<uint32_t>(line.CellsAt())));
    size_t count = kLineCells;
    while (count > 0 && cells[count - 1] == 0) --count;
    return {cells, count};
  }
  if (line.cellCount == 0 || line.cellCount == kDeletedMark) return {};
  return FileCells(line.CellsAt(), line.cellCount);
}

void CopyCells(const Line& line, char* cells) {
  const std::string_view stored = StoredCells(line);
  // An empty view may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!stored.empty()) std::memcpy(cells, stored.data(), stored.size());
  std::memset(cells + stored.size(), 0, kLineCells - stored.size());
}

Line* NextLine(const Line* line) {
  Chunk* c = ChunkOf(line);
  // For the open entry this is already past count, so the search ends with null.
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
  // For the open entry this is count, so the search starts at the last shown line.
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
  line->SetLinkRef(0);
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
  UseTextFile(nullptr);
}

char* OwnCellsFrom(Line& line, const uint8_t* bytes, unsigned count) {
  uint32_t slot = 0;
  char* cells = static_cast<char*>(OwnCellsPool().Allocate(slot));
  std::memcpy(cells, bytes, count);
  std::memset(cells + count, 0, kLineCells - count);
  line.SetCellsAt(slot);
  line.cellCount = kOwnCellsMark;
  return cells;
}

char* OwnCells(Line& line) {
  RecordPool& pool = OwnCellsPool();
  if (line.cellCount == kOwnCellsMark) return static_cast<char*>(pool.At(static_cast<uint32_t>(line.CellsAt())));
  uint32_t slot = 0;
  char* cells = static_cast<char*>(pool.Allocate(slot));
  CopyCells(line, cells);
  line.SetCellsAt(slot);
  line.cellCount = kOwnCellsMark;
  return cells;
}

void ClearCells(Line& line) {
  // Own cells are zeroed in place, so a pointer from OwnCells stays good; otherwise the stored
  // bytes are just no longer counted.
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

// Even a read may change the entry, since ChainOf turns packed links into records and stores the
// new linkRef.
LineLinks::operator Link*() const { return ChainOf(*EntryFrom(this)); }
LineLinks& LineLinks::operator=(Link* first) {
  SetChain(*EntryFrom(this), first);
  return *this;
}

LineText::operator char*() { return OwnCells(*EntryFrom(this)); }
LineText::operator const char*() const { return OwnCells(*EntryFrom(this)); }
char LineText::operator[](int cell) const {
  const std::string_view stored = StoredCells(*EntryFrom(this));
  // Reads without giving the line its own cells; with 5 cells stored, cell 4 comes from the store
  // and cell 5 is 0.
  return cell >= 0 && static_cast<size_t>(cell) < stored.size() ? stored[static_cast<size_t>(cell)] : 0;
}

}  // namespace qor
