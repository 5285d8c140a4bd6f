#pragma once
// The links of the document. A loaded line's links stay packed as the index
// file gives them (8 to 78 bytes a link) until the line's chain is first
// looked at; then they become Link records, in the order InsertLinkByColumn
// gives them one at a time. A page shows twenty lines, so most links of a
// large text never need a record of their own.
//
// A line's LinkRef is 0 without links, below 2^31 the pool slot of its first
// Link record, and from 2^31 on where its packed run lies: in the store, or
// (a run of at most seven records the index file holds whole) in the index
// file, which is then read when the links are looked at.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "document/Document.h"
#include "platform/FileSystem.h"

namespace qor {

// Link records, cleared; they are counted against the heap by the caller.
Link* AllocateLink();
void ReleaseLink(Link* link);
Link* LinkOfSlot(uint32_t slot);
uint32_t SlotOfLink(const Link* link);

// The line's chain; packed links become records first.
Link* ChainOf(Line& line);
void SetChain(Line& line, Link* first);
// Whether the line holds an anchor of this label (21 characters), and how
// many links it holds, without making records.
bool HoldsAnchor(const Line& line, const char* label);
size_t LinkCountOf(const Line& line);
// Frees the line's links, packed or not; gives how many there were.
size_t FreeLinksOf(Line& line);
// Forgets every packed run and the index file (the document is being freed).
void ClearPackedLinks();
// The index file the loader reads the links from; kept until
// ClearPackedLinks. Runs are kept there only while every run came from it.
void UseIndexFile(std::unique_ptr<PositionalFile> file);

// The loader packs the links of one line: AddPackedLink for each record in
// file order, then FinishLinkRun gives the line's LinkRef (0 when none was
// added). wholeInFile: the index file holds the run's records one after the
// other from filePosition on (the first after its marker), each whole and
// each but the last followed by a marker.
void AddPackedLink(uint16_t flags, const uint8_t* label, size_t labelLength, const uint8_t* target, size_t targetLength,
                   uint8_t column, uint8_t extent);
uint32_t FinishLinkRun(uint64_t filePosition, bool wholeInFile);
// For lines read on other threads: the LinkRef of count records the index
// file holds whole from filePosition on, or 0 where they must be packed
// (then through AddPackedLink on the loader's thread). Reads only what
// UseIndexFile set. NoteRunsInFile afterwards, on the loader's thread.
uint32_t RunInFileRef(uint64_t filePosition, uint32_t count);
void NoteRunsInFile();

}  // namespace qor
