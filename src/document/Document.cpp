/*
 * Keeps the one document: its pointers into the line store and the booking of its line and link
 * records against the heap budget. A record that is added or freed here is matched by a
 * HeapReserve or HeapRelease of its size, and CheckMemory turns what is left into memoryOk.
 */
#include "document/Document.h"

#include "base/ProgramState.h"
#include "document/LineStore.h"
#include "document/LinkStore.h"
#include "document/Loader.h"
#include "platform/machine/HeapBudget.h"

namespace qor {

namespace {
Document document;

constexpr size_t kLineBlock = kLineRecordBytes;
constexpr size_t kLinkBlock = kLinkRecordBytes;
// memoryOk holds while at least this much of the budget is left.
constexpr size_t kLowMemory = size_t{832} * 16;

void CountLineRecord() {
  HeapReserve(kLineBlock);
  CheckMemory();
}

}  // namespace

const Document& TheDocument() { return document; }
Document& DocumentForLineStore() { return document; }
void SetTopLine(Line* line) { document.topLine = line; }
void SetBottomLine(Line* line) { document.bottomLine = line; }

void FreeDocumentLines() {
  // Loading has to stop before the lines it works on are freed.
  StopLoading();
  size_t lines = 0, links = 0;
  ForEachEntry([&](Line& line) {
    links += FreeLinksOf(line);
    ++lines;
  });
  HeapRelease(lines * kLineBlock + links * kLinkBlock);
  ClearStore();
  ClearPackedLinks();
  document.firstLine = document.topLine = document.bottomLine = nullptr;
}

// The division drops the remainder: 831 paragraphs give 12 and fail, 832 give 13 and pass, which
// is the 832 * 16 bytes of kLowMemory.
void CheckMemory() { document.memoryOk = LargestFreeParagraphs() / 64 > 12; }

size_t HeapRoomBeforeLow() {
  const size_t budget = HeapBudget();
  // Both subtractions are guarded because size_t would wrap to a huge value; with 13000 bytes
  // left, below the 13312 of kLowMemory, the room is 0.
  const size_t left = HeapInUse() < budget ? budget - HeapInUse() : 0;
  return left >= kLowMemory ? left - kLowMemory : 0;
}

void CountRecords(size_t bytes) {
  HeapReserve(bytes);
  CheckMemory();
}

Line* AppendLineAfter(Line* line) {
  Line* added = InsertEntryAfter(line);
  CountLineRecord();
  return added;
}

// Returns the line that followed, or null when there was none, whether the line was removed or
// only emptied. Links are freed before RemoveEntry, as they are reached through the line.
Line* DeleteLine(Line* line) {
  const bool wasTop = line == document.topLine;
  const bool wasFirst = line == document.firstLine;
  Line* successor = line->next;
  if (!successor && (wasTop || wasFirst)) {
    // The document never loses its last line: the line is emptied instead.
    HeapRelease(FreeLinksOf(*line) * kLinkBlock);
    ClearCells(*line);
    line->sectionBreak = false;
    return nullptr;
  }
  HeapRelease(FreeLinksOf(*line) * kLinkBlock);
  RemoveEntry(line);
  HeapRelease(kLineBlock);
  CheckMemory();
  if (wasTop) document.topLine = successor;
  if (wasFirst) document.firstLine = successor;
  return successor;
}

void DiscardOpenLine() {
  Line* line = OpenedEntry();
  if (!line) return;
  HeapRelease(FreeLinksOf(*line) * kLinkBlock);
  DropOpenEntry();
  HeapRelease(kLineBlock);
  CheckMemory();
}

Link* NewLink() {
  Link* link = AllocateLink();
  CountRecords(kLinkBlock);
  return link;
}

void InsertLinkByColumn(Line* line, Link* link) {
  Link* first = line->links;
  if (!first) {
    // link->next is not touched here, so the link must arrive unchained.
    line->links = link;
    return;
  }
  if (first->column > link->column) {
    link->next = first;
    line->links = link;
    return;
  }
  // Links of equal column are passed over, so a new link at column 7 goes behind those already at
  // 7.
  Link* at = first;
  while (at->next && link->column >= at->next->column) at = at->next;
  link->next = at->next;
  at->next = link;
}

void FreeLinkChain(Link* first) {
  while (first) {
    // next is read before the link is released. The caller must drop its own pointer to the chain.
    Link* next = first->next;
    ReleaseLink(first);
    HeapRelease(kLinkBlock);
    first = next;
  }
}

void StartEmptyDocument() {
  // A new document replaces whatever was there.
  if (document.firstLine) FreeDocumentLines();
  document.firstLine = AppendEntry();
  HeapReserve(kLineBlock);
  document.topLine = document.firstLine;
  document.bottomLine = nullptr;
  CheckMemory();
}

void ResetDocument() {
  FreeDocumentLines();
  document.memoryOk = true;
}
namespace {
const StateReset documentReset(StateFloor::kDocument, ResetDocument);
}  // namespace

}  // namespace qor
