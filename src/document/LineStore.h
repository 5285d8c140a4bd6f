#pragma once
// Where the lines of the document lie. The 10-byte line entries are kept in
// document order in aligned chunks of 2 MiB, so that the chunk of a line,
// and with it its neighbours, follow from the line's address. The text is
// not copied: a line keeps where its cells lie in the text file, which the
// store keeps open and reads them from when they are looked at, through a
// small cache of its pages. A line whose cells are changed through `text`
// (or whose link cells hold an underscore the loader made a blank) gets 80
// cells of its own. Links are kept in LinkStore.h.
//
// The file may change while it is shown. A read never gives bytes that are
// not the file's: where it has become shorter, the cells end where it ends,
// and the store notes a fault once (TakeTextFault).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>

#include "document/Document.h"
#include "platform/FileSystem.h"

namespace qor {

// The cells a line stores: its first cells, the others are zero. The view
// holds until the next few calls.
std::string_view StoredCells(const Line& line);
// All 80 cells, zero-padded.
void CopyCells(const Line& line, char* cells);

// The chain. A deleted entry is passed over; null past either end.
Line* NextLine(const Line* line);
Line* PreviousLine(const Line* line);

// The last line of line's section: the line before the next section break
// after line, or the document's last line. Takes the time of the chunks
// that hold breaks, not of the lines.
Line* LastInSection(const Line* line);
// The first line of line's section: the line after the nearest break
// before line, or the document's first line.
Line* FirstInSection(const Line* line);

// A new last line, at once part of the chain.
Line* AppendEntry();
// A new last entry that is not part of the chain until shown (at most one).
inline Line* OpenEntry();
inline void ShowOpenEntry();
void DropOpenEntry();
// The open entry, or null.
Line* OpenedEntry();
// A new line after line; lines behind it may move (the document's line
// pointers are moved with them). Not while an entry is open.
Line* InsertEntryAfter(Line* line);
// The line leaves the chain; its links must have been freed.
void RemoveEntry(Line* line);
// Every line goes, with all cells; links must have been freed.
void ClearStore();
// Calls visit for every line of the chain and the open entry, in order.
template <typename Visit>
void ForEachEntry(Visit visit);

// The text file the loader reads the lines from; kept until ClearStore.
void UseTextFile(std::unique_ptr<PositionalFile> file);
// Bytes of the text file at a position: fewer where the file has ended. A
// read that ends before the size the file had when it was given counts as
// a fault, as does a reader's NoteTextFault.
size_t ReadTextFile(uint64_t position, uint8_t* buffer, size_t n);
void NoteTextFault();
// The text file itself, for a reader on another thread while the store is
// not read from: its reads note no fault (the caller notes them). Null
// when there is none.
PositionalFile* TextFileForReadAhead();
// Notes a fault when the file has become shorter since it was last looked
// at (one question to the file: the page viewer asks before each page).
void CheckTextFile();
// True once after the text file turned out to be shorter than it was when
// it was read (it has been cut short or can no longer be read).
bool TakeTextFault();
// A line's cells are count bytes at a position of the text file.
inline void PlaceCells(Line& line, uint64_t position, unsigned count) {
  line.SetCellsAt(position);
  line.cellCount = count & 0x7F;
}
// The line gets 80 cells of its own, the first count of them these bytes.
char* OwnCellsFrom(Line& line, const uint8_t* bytes, unsigned count);
// The line's 80 cells as its own copy, to be changed in place.
char* OwnCells(Line& line);
// Clears the cells (all zero).
void ClearCells(Line& line);

// Internal layout, for the inline procedures above.
namespace line_store {
struct Chunk {
  Chunk* next = nullptr;
  Chunk* previous = nullptr;
  uint32_t count = 0;   // entries of the chain; the open entry follows them
  uint32_t breaks = 0;  // entries with a section break, the open entry too
  bool open = false;
};
struct Ends {
  Chunk* first = nullptr;
  Chunk* last = nullptr;
};
extern Ends ends;
inline constexpr size_t kChunkBytes = size_t{2} << 20;
inline constexpr size_t kChunkHeader = 64;
inline constexpr uint32_t kChunkLines = (kChunkBytes - kChunkHeader) / sizeof(Line);
inline constexpr uint32_t kDeletedMark = 126;   // cellCount of a deleted entry
inline constexpr uint32_t kOwnCellsMark = 127;  // cellCount of a line with 80 cells of its own
inline Line* EntryAt(Chunk* chunk, uint32_t index) {
  return std::launder(reinterpret_cast<Line*>(reinterpret_cast<char*>(chunk) + kChunkHeader) + index);
}
Chunk* AddChunk();
// For entries written on other threads: the memory of a chunk, mapped but
// not touched (its first touch, where the kernel zeroes it, is then the
// writer's), its entries at EntryIn. Appended after the last chunk once
// they are written, or given back.
char* MapChunk();
inline Line* EntryIn(char* mapped, uint32_t index) {
  return std::launder(reinterpret_cast<Line*>(mapped + kChunkHeader) + index);
}
Chunk* AppendMappedChunk(char* mapped);
void UnmapChunk(char* mapped);
// The chunk an entry lies in, and its index there.
Chunk* ChunkOfEntry(const Line* line);
uint32_t IndexInChunk(const Chunk* chunk, const Line* line);
}  // namespace line_store

inline Line* OpenEntry() {
  using namespace line_store;
  Chunk* c = ends.last;
  if (!c || c->count == kChunkLines) c = AddChunk();
  c->open = true;
  return new (reinterpret_cast<char*>(c) + kChunkHeader + c->count * sizeof(Line)) Line();
}

inline void ShowOpenEntry() {
  using namespace line_store;
  Chunk* c = ends.last;
  if (!c || !c->open) return;
  c->open = false;
  ++c->count;
}

template <typename Visit>
void ForEachEntry(Visit visit) {
  using namespace line_store;
  for (Chunk* c = ends.first; c; c = c->next) {
    const uint32_t end = c->count + (c->open ? 1 : 0);
    for (uint32_t i = 0; i < end; ++i) {
      Line* line = EntryAt(c, i);
      if (line->cellCount != kDeletedMark) visit(*line);
    }
  }
}

}  // namespace qor
