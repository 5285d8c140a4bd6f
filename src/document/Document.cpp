#include "document/Document.h"

#include <cstring>
#include <new>

#include "platform/machine/HeapBudget.h"
#include "platform/machine/RecordPool.h"
#include "base/ProgramState.h"

namespace qor {

namespace {
Document document;

// Records are counted against the heap budget with the size they occupy
// as separate blocks, so that memoryOk behaves as on the PC.
constexpr size_t kLineBlock = sizeof(Line);
constexpr size_t kLinkBlock = sizeof(Link);

RecordPool& LinePool() {
  static RecordPool pool(sizeof(Line));
  return pool;
}
RecordPool& LinkPool() {
  static RecordPool pool(sizeof(Link));
  return pool;
}

void FreeLine(Line* line) {
  FreeLinkChain(line->links);
  line->~Line();
  LinePool().Free(line);
  HeapRelease(kLineBlock);
}
}  // namespace

Document& TheDocument() { return document; }

void CheckMemory() {
  document.memoryOk = LargestFreeParagraphs() / 64 > 12;
}

Line* NewLine() {
  Line* line = new (LinePool().Allocate()) Line{};
  HeapReserve(kLineBlock);
  CheckMemory();
  return line;
}

Line* AppendLineAfter(Line* line) {
  Line* added = NewLine();
  added->previous = line;
  added->next = line->next;
  if (line->next) line->next->previous = added;
  line->next = added;
  return added;
}

Line* DeleteLine(Line* line) {
  const bool wasTop = line == document.topLine;
  const bool wasFirst = line == document.firstLine;
  Line* successor = line->next;
  if (!successor && (wasTop || wasFirst)) {
    // The document never loses its last line: the line is emptied instead.
    FreeLinkChain(line->links);
    line->links = nullptr;
    std::memset(line->text, 0, sizeof line->text);
    line->sectionBreak = false;
    return nullptr;
  }
  if (line->previous) {
    line->previous->next = successor;
    if (successor) successor->previous = line->previous;
  } else {
    document.firstLine = successor;
    if (successor) successor->previous = nullptr;
  }
  FreeLine(line);
  CheckMemory();
  if (wasTop) document.topLine = successor;
  if (wasFirst) document.firstLine = successor;
  return successor;
}

Link* NewLink() {
  Link* link = new (LinkPool().Allocate()) Link{};
  HeapReserve(kLinkBlock);
  CheckMemory();
  return link;
}

void InsertLinkByColumn(Line* line, Link* link) {
  Link* first = line->links;
  if (!first) {
    line->links = link;
    return;
  }
  if (first->column > link->column) {
    link->next = first;
    line->links = link;
    return;
  }
  Link* at = first;
  while (at->next && link->column >= at->next->column) at = at->next;
  link->next = at->next;
  at->next = link;
}

void FreeLinkChain(Link* first) {
  while (first) {
    Link* next = first->next;
    first->~Link();
    LinkPool().Free(first);
    HeapRelease(kLinkBlock);
    first = next;
  }
}

void FreeDocumentLines() {
  Line* line = document.firstLine;
  while (line) {
    Line* next = line->next;
    FreeLine(line);
    line = next;
  }
  document.firstLine = document.topLine = document.bottomLine = nullptr;
}

void StartEmptyDocument() {
  document.firstLine = NewLine();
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
