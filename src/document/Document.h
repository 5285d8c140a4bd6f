#pragma once
// The one hypertext document in memory: a chain of 80-cell lines, each with
// its links sorted by column.
//
// A line is a 10-byte entry of the line store (LineStore.h): the entries lie
// in document order, the cells stay in the text file, the links of a loaded
// line packed until they are first looked at (LinkStore.h), so that a
// document costs a fraction of its files. A line's neighbours, its links
// and its 80 cells are worked out from where the entry lies; `next`,
// `previous`, `links` and `text` read like the fields of a record.
#include <cstddef>
#include <cstdint>

#include "document/HypertextFormat.h"

namespace qor {

struct Link {
  uint16_t flags = 0;
  char labelName[kLabelSize] = {};
  char target[kTargetSize] = {};
  uint8_t column = 0;
  uint8_t extent = 0;
  Link* next = nullptr;
  bool IsReference() const { return flags & kLinkReference; }
  bool SameDocument() const { return flags & kLinkSameDocument; }
  bool RunProgram() const { return flags & kLinkRunProgram; }
  // Last covered cell; the sum is taken in 8 bits as the record holds it.
  uint8_t LastColumn() const { return static_cast<uint8_t>(column + extent); }
};

struct Line;

// `line->next` and `line->previous`: the neighbour in the document, or null.
class FollowingLine {
 public:
  FollowingLine() = default;
  FollowingLine(const FollowingLine&) = delete;
  FollowingLine& operator=(const FollowingLine&) = delete;
  operator Line*() const;
  Line* operator->() const { return *this; }
};

class PrecedingLine {
 public:
  PrecedingLine() = default;
  PrecedingLine(const PrecedingLine&) = delete;
  PrecedingLine& operator=(const PrecedingLine&) = delete;
  operator Line*() const;
  Line* operator->() const { return *this; }
};

// `line->links`: the first link of the line's chain, or null.
class LineLinks {
 public:
  LineLinks() = default;
  LineLinks(const LineLinks&) = delete;
  operator Link*() const;
  Link* operator->() const { return *this; }
  LineLinks& operator=(Link* first);
  LineLinks& operator=(const LineLinks& other) { return *this = static_cast<Link*>(other); }
};

// `line->text`: the 80 cells as an array that can be read and changed in
// place. The first use as an array gives the line 80 cells of its own; the
// program reads cells through StoredCells and CopyCells (LineStore.h), which
// copy nothing into the line.
class LineText {
 public:
  LineText() = default;
  LineText(const LineText&) = delete;
  LineText& operator=(const LineText&) = delete;
  operator char*();
  operator const char*() const;
  char& operator[](int cell) { return static_cast<char*>(*this)[cell]; }
  char operator[](int cell) const;
};

// `line->sectionBreak`: the line ends the section before it (and is not
// shown). Read and set like a flag; the line store counts the breaks of each
// chunk of lines, so that the end of a section is found without walking it.
class SectionBreak {
 public:
  SectionBreak() = default;
  SectionBreak(const SectionBreak&) = delete;
  operator bool() const;
  SectionBreak& operator=(bool on);
  SectionBreak& operator=(const SectionBreak& other) { return *this = static_cast<bool>(other); }
};

// Ten bytes, two-byte aligned (the wider fields in 16-bit halves): the
// entries are most of a large document's memory.
struct Line {
  [[no_unique_address]] LineText text;
  [[no_unique_address]] FollowingLine next;
  [[no_unique_address]] PrecedingLine previous;
  [[no_unique_address]] LineLinks links;
  [[no_unique_address]] SectionBreak sectionBreak;
  bool breakBit : 1 = false;  // kept by the line store: see SectionBreak
  bool highlighted : 1 = false;
  // Kept by the line store and the link store: how many cells are stored
  // and where (a position of the text file below 2^39, or the slot of
  // cells of the line's own), and the line's links (LinkRef).
  uint16_t cellCount : 7 = 0;
  uint16_t cellsHigh : 7 = 0;
  uint16_t linkHalves[2] = {};
  uint16_t cellsHalves[2] = {};
  uint32_t LinkRef() const { return uint32_t{linkHalves[1]} << 16 | linkHalves[0]; }
  void SetLinkRef(uint32_t ref) {
    linkHalves[0] = static_cast<uint16_t>(ref);
    linkHalves[1] = static_cast<uint16_t>(ref >> 16);
  }
  uint64_t CellsAt() const { return uint64_t{cellsHigh} << 32 | uint64_t{cellsHalves[1]} << 16 | cellsHalves[0]; }
  void SetCellsAt(uint64_t at) {
    cellsHigh = static_cast<uint16_t>(at >> 32) & 0x7F;
    cellsHalves[0] = static_cast<uint16_t>(at);
    cellsHalves[1] = static_cast<uint16_t>(at >> 16);
  }
};
static_assert(sizeof(Line) == 10, "a line entry is 10 bytes");
inline constexpr uint64_t kCellsAtLimit = uint64_t{1} << 39;

struct Document {
  Line* firstLine = nullptr;
  Line* topLine = nullptr;
  Line* bottomLine = nullptr;
  bool memoryOk = true;
};

const Document& TheDocument();
// The page starts at line (the page viewer, navigation and the search move it).
void SetTopLine(Line* line);
// The line below the page's last row, as the page viewer found it.
void SetBottomLine(Line* line);
// The record itself, for the line store when its entries move.
Document& DocumentForLineStore();

void CheckMemory();
Line* AppendLineAfter(Line* line);
Line* DeleteLine(Line* line);
Link* NewLink();
void InsertLinkByColumn(Line* line, Link* link);
void FreeLinkChain(Link* first);
// Frees every line and its links; the chain is empty afterwards.
void FreeDocumentLines();
// One empty line as the whole document (after FreeDocumentLines).
void StartEmptyDocument();

// Frees everything without touching the screen or the levels (tests, shutdown).
void ResetDocument();

// For the loader: gives back the line it had opened at the end of the store
// (OpenEntry, LineStore.h) but not shown, with its links.
void DiscardOpenLine();

// Records are counted against the heap budget with the size they occupy
// as separate blocks: a line of 80 cells, two flags and three pointers, a
// link with its own pointer. So memoryOk stops a load where it always did,
// whatever the stores keep in fact (a line entry with its cells, a packed
// link, are less).
inline constexpr size_t kLineRecordBytes = kLineCells + 8 + 3 * sizeof(void*);
inline constexpr size_t kLinkRecordBytes = sizeof(Link);
// For counting many records at once (the loader): how many bytes of records
// memoryOk allows before it turns false, and counting them afterwards.
size_t HeapRoomBeforeLow();
void CountRecords(size_t bytes);

}  // namespace qor
