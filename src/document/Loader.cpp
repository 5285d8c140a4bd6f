#include "document/Loader.h"

#include <climits>
#include <cstring>
#include <vector>

#include "base/ProgramState.h"
#include "document/AnchorScan.h"
#include "document/Document.h"
#include "document/HypertextFormat.h"
#include "document/LineEnds.h"
#include "document/LineStore.h"
#include "document/LinkStore.h"
#include "document/PartedRead.h"
#include "platform/Machine.h"
#include "platform/machine/FileService.h"
#include "platform/machine/LargeBlocks.h"
#include "platform/machine/ReadAheadFile.h"

namespace qor {

namespace {

LoaderState loader;

// Both files are read front to back through buffers large enough that the
// reads cost little beside the kernel's copy: the text file to find where
// its lines' cells lie (they stay in the file), the index for its records.
constexpr size_t kReadAhead = size_t{256} << 10;
// A link record after its marker: flags, two lengths with up to 255 bytes
// each, column and extent.
constexpr size_t kLinkRecordMax = 2 + 1 + 255 + 1 + 255 + 2;
// One slice in the main loop's idle turns, in lines and link records: well
// under a millisecond, so that a key is answered at once.
constexpr int kSliceUnits = 16384;
// A text read to its end from at least this far before its end is read
// ahead, a few pieces at a time; a thread is not worth it for less.
constexpr uint64_t kReadAheadFrom = uint64_t{4} << 20;
// Pieces of a megabyte or two measured fastest (the scan reads what
// another core copied): larger ones stay in the cache the copy left them in.
constexpr size_t kPieceBytes = size_t{1} << 20;

// The text file, read front to back to find where each line's cells lie in
// it; the cells stay in the file, which the line store keeps open and reads
// them from when they are shown. A line's bytes are always whole in the
// buffer. A read that ends before the size the file had when it was opened
// means the file has been cut short meanwhile.
struct TextIntake {
  ReadAheadFile file;
  uint64_t size = 0;
  bool open = false;
  bool cutNoted = false;

  bool Open(const std::string& name) {
    Close();
    std::string host;
    if (!ResolveDosName(name, host)) return false;
    std::unique_ptr<PositionalFile> text = TheFiles().OpenPositional(host);
    if (!text) return false;
    size = text->Size();
    UseTextFile(std::move(text));
    file.OpenAt(*TextFileForReadAhead(), kReadAhead);
    open = true;
    return true;
  }
  void Close() { *this = TextIntake{}; }
  // At least n bytes (n at most a line), or all that are left of the file.
  size_t Want(size_t n) {
    const size_t have = file.Want(n);
    if (file.Drained() && !cutNoted && file.ReadTo() < size) {
      cutNoted = true;
      NoteTextFault();
    }
    return have;
  }
  const uint8_t* Data() const { return file.Data(); }
  uint64_t Position() const { return file.Position(); }
  void Take(size_t n) { file.Take(n); }
  // For a read to the end: a text large enough is read ahead from here on.
  bool ReadAhead() { return open && size >= Position() + kReadAheadFrom && file.ReadAhead(kPieceBytes); }
};

struct Load {
  bool active = false;   // begun and not ended
  bool running = false;  // a step is under way
  bool indexed = false;
  TextIntake text;
  ReadAheadFile index;
  bool textEnded = false;          // 0x1A or the end of the text file was read
  Line* first = nullptr;           // the document's first line, which is read in place
  Line* current = nullptr;         // the line being read: first, or the open line
  const uint8_t* cells = nullptr;  // its cells: in the intake's buffer, or own
  uint8_t* own = nullptr;          // its own cells, once ownCells
  unsigned cellCount = 0;
  bool ownCells = false;
  bool linked = false;      // links of the current line have been packed
  uint64_t indexAt = 0;     // the index file's position of index.Data()
  uint64_t runAt = 0;       // where the current line's first link record lies
  bool inLinks = false;     // between the link records of the current group
  bool more = false;        // the byte after them was there ...
  uint8_t byte = 0;         // ... and this is it
  uint64_t finished = 0;    // lines in the chain that the load is done with
  uint64_t firstLines = 0;  // where a first-page read pauses
  // The records of a step are counted at its end; till then memoryOk is
  // worked out here, record by record, as each allocation would.
  size_t room = 0;  // bytes of records before memoryOk turns false
  size_t counted = 0;
  bool memoryOk = true;
};
Load load;

void CountRecord(size_t bytes) {
  load.counted += bytes;
  if (bytes <= load.room) {
    load.room -= bytes;
  } else {
    load.room = 0;
    load.memoryOk = false;
  }
}

void BeginCounting() {
  load.room = HeapRoomBeforeLow();
  load.counted = 0;
  load.memoryOk = TheDocument().memoryOk;
}

void EndCounting() {
  CountRecords(load.counted);
  load.counted = 0;
}

// Reading single bytes and words as the platform's read operations do: a
// byte that is not there fails, a word with one byte left takes it and fails.
// Both read the index and count its position.
bool ReadByte(ReadAheadFile& file, uint8_t& b) {
  if (file.Want(1) == 0) return false;
  b = file.Data()[0];
  file.Take(1);
  ++load.indexAt;
  return true;
}

bool ReadWord(ReadAheadFile& file, uint16_t& value) {
  const size_t have = file.Want(2);
  if (have < 2) {
    file.Take(have);
    load.indexAt += have;
    return false;
  }
  const uint8_t* p = file.Data();
  value = static_cast<uint16_t>(p[0] | p[1] << 8);
  file.Take(2);
  load.indexAt += 2;
  return true;
}

// The line's cells are the count bytes at the text's position in the file.
inline void KeepCells(unsigned count) {
  // Positions go up to 2^39 in a line entry: a text beyond that ends there.
  if (load.text.Position() + count >= kCellsAtLimit) {
    count = 0;
    load.textEnded = true;
  }
  load.cells = load.text.Data();
  load.cellCount = count;
  load.ownCells = false;
  if (count) PlaceCells(*load.current, load.text.Position(), count);
}

// One text line of either form (CutIndexedLine, CutPlainLine). In the
// indexed form 0x1A or the end of the file ends the text for good, so that
// lines the index still describes stay empty instead of showing what lies
// behind the end mark.
void ReadTextLine(bool indexed) {
  load.cells = nullptr;
  load.cellCount = 0;
  load.ownCells = false;
  if (load.textEnded) return;
  TextIntake& file = load.text;
  const size_t have = file.Want(kTextLineMax);
  size_t cells = 0, take = 0;
  const bool goesOn =
      indexed ? CutIndexedLine(file.Data(), have, cells, take) : CutPlainLine(file.Data(), have, cells, take);
  if (!goesOn) load.textEnded = true;
  KeepCells(static_cast<unsigned>(cells));
  file.Take(take);
}

// A field: a length byte and that many bytes (as far as the file goes);
// gives where the bytes start and how many of them there are.
size_t Field(const uint8_t* p, size_t at, size_t have, size_t& start, size_t& length) {
  start = at;
  length = 0;
  if (at >= have) return at;
  const size_t stated = p[at++];
  start = at;
  length = stated < have - at ? stated : have - at;
  return at + length;
}

void ReadLinkRecord() {
  CountRecord(kLinkRecordBytes);
  ReadAheadFile& file = load.index;
  const size_t have = file.Want(kLinkRecordMax);
  const uint8_t* p = file.Data();
  uint16_t flags = 0;
  size_t at = have;
  if (have >= 2) {
    flags = static_cast<uint16_t>(p[0] | p[1] << 8);
    at = 2;
  }
  size_t labelAt = 0, labelLength = 0, targetAt = 0, targetLength = 0;
  at = Field(p, at, have, labelAt, labelLength);
  at = Field(p, at, have, targetAt, targetLength);
  const uint8_t column = at < have ? p[at++] : 0;
  const uint8_t extent = at < have ? p[at++] : 0;
  AddPackedLink(flags, p + labelAt, labelLength, p + targetAt, targetLength, column, extent);
  if (!load.linked) load.runAt = load.indexAt;
  load.linked = true;
  file.Take(at);
  load.indexAt += at;
  // Within a link an underscore stands for a blank; the cell range is taken
  // as the record holds it (8-bit sum) and clipped to the stored cells. The
  // file is never changed: a line with such a blank gets cells of its own.
  for (unsigned c = column; c < LinkCellsEnd(column, extent, load.cellCount); ++c)
    if (load.cells[c] == '_') {
      if (!load.ownCells) {
        load.own = reinterpret_cast<uint8_t*>(OwnCellsFrom(*load.current, load.cells, load.cellCount));
        load.cells = load.own;
        load.ownCells = true;
      }
      load.own[c] = ' ';
    }
}

// whole: every record of the group has been read whole, and the byte after
// the group too.
void FinishLinks(bool whole) {
  if (!load.linked) return;
  load.current->SetLinkRef(FinishLinkRun(load.runAt, whole));
  load.linked = false;
}

// The current line is done with: it joins the chain and a new line is read next.
void NextLine() {
  if (load.current != load.first) ShowOpenEntry();
  ++load.finished;
  load.current = OpenEntry();
  CountRecord(kLineRecordBytes);
}

// After the last group: a line that is not the first is given back (the
// spare line of a regular end, or the last line read when memory ran low).
void EndIndexedForm() {
  EndCounting();
  if (load.current != load.first) DiscardOpenLine();
}

void EndPlainForm() {
  EndCounting();
  if (load.current == load.first) return;
  if (load.cellCount == 0 || load.cells[0] == 0)
    DiscardOpenLine();
  else
    ShowOpenEntry();
}

bool Paused(int& units, bool firstPage) { return --units <= 0 || (firstPage && load.finished >= load.firstLines); }

// Reads groups until units run out or the first page is there; true when
// the load has ended.
bool StepIndexed(int units, bool firstPage) {
  ReadAheadFile& index = load.index;
  for (;;) {
    if (!load.inLinks) {
      ReadTextLine(true);
      uint16_t lineFlags = 0;
      if (ReadWord(index, lineFlags)) {
        // The break goes through the line store's count; a fresh entry has none.
        const bool sectionBreak = lineFlags & kLineSectionBreak;
        if (sectionBreak || load.current->breakBit) load.current->sectionBreak = sectionBreak;
        load.current->highlighted = lineFlags & kLineHighlighted;
      }
      load.more = ReadByte(index, load.byte);
      load.inLinks = true;
    }
    while (load.more && load.byte == kLinkMarker) {
      if (--units < 0) return false;
      // Without memory the marker is passed over and the next byte read.
      if (load.memoryOk) ReadLinkRecord();
      load.more = ReadByte(index, load.byte);
    }
    load.inLinks = false;
    FinishLinks(load.more && load.memoryOk);
    if (!load.more || load.byte == kEndOfText || !load.memoryOk) {
      EndIndexedForm();
      return true;
    }
    NextLine();
    if (Paused(units, firstPage)) return false;
  }
}

bool StepPlain(int units, bool firstPage) {
  for (;;) {
    ReadTextLine(false);
    if (load.textEnded || !load.memoryOk) {
      EndPlainForm();
      return true;
    }
    NextLine();
    if (Paused(units, firstPage)) return false;
  }
}

void CloseFiles() {
  load.text.Close();
  load.index.Close();
}

// A large text read to its end: what lies between here and the last bytes
// of it (and of its index) is read in parts on several threads; the end is
// read here. Begins at a line of an entry of its own, after the first.
void ReadMiddleInParts() {
  if (load.textEnded || !load.memoryOk) return;
  std::unique_ptr<PositionalFile> index;
  if (load.indexed) {
    std::string host;
    if (ResolveDosName(loader.indexFileName, host)) index = TheFiles().OpenPositional(host);
    if (!index) return;
  }
  PartedRead read;
  read.text = TextFileForReadAhead();
  read.textAt = load.text.Position();
  read.textSize = load.text.size;
  read.index = index.get();
  read.indexAt = load.indexAt;
  read.indexSize = index ? index->Size() : 0;
  read.room = load.room;
  const PartedOutcome out = ReadInParts(read);
  if (!out.lines) return;
  load.finished += out.lines;
  load.current = OpenedEntry();
  CountRecord(out.counted);
  if (out.textShort) NoteTextFault();
  if (!load.text.file.SkipTo(out.textAt) || (load.indexed && !load.index.SkipTo(out.indexAt, std::move(index)))) {
    // Cannot happen with files read at positions; the load ends where it stands.
    load.textEnded = true;
    return;
  }
  load.indexAt = out.indexAt;
}

void Run(int units, bool firstPage) {
  if (!load.active || load.running) return;
  load.running = true;
  BeginCounting();
  bool ended = false;
  if (units == INT_MAX && !firstPage && load.text.open && load.text.size >= load.text.Position() + kPartedReadFrom) {
    while (!ended && (load.inLinks || load.current == load.first))
      ended = load.indexed ? StepIndexed(64, false) : StepPlain(64, false);
    if (!ended) ReadMiddleInParts();
  }
  // A read to the end of a large text: its pieces are read, and the line
  // entries' memory is made ready, on other threads meanwhile.
  const bool ahead = !ended && units == INT_MAX && !firstPage && load.text.ReadAhead();
  if (ahead) {
    PrepareBlocksAhead(true);
    std::string host;
    if (load.indexed && ResolveDosName(loader.indexFileName, host))
      load.index.ReadAhead(TheFiles().OpenPositional(host), kPieceBytes);
  }
  if (!ended) ended = load.indexed ? StepIndexed(units, firstPage) : StepPlain(units, firstPage);
  EndCounting();
  if (ahead) {
    load.text.file.StopReadAhead();
    load.index.StopReadAhead();
    PrepareBlocksAhead(false);
  }
  load.running = false;
  if (ended) {
    CloseFiles();
    load.active = false;
  }
}

bool VersionAccepted(const uint8_t* header, size_t length) {
  return IndexVersionAccepted(std::string_view(reinterpret_cast<const char*>(header), length));
}

// Reads the header line: CR skipped, LF ends it, at most 80 characters.
bool ReadHeader(ReadAheadFile& index) {
  uint8_t header[kHeaderLimit] = {};
  size_t length = 0;
  while (length < kHeaderLimit) {
    uint8_t b = 0;
    if (!ReadByte(index, b)) break;
    if (b == kLF) break;
    if (b == kCR) continue;
    header[length++] = b;
  }
  return VersionAccepted(header, length);
}

// Opens the pair and reads the index's header into the freed document.
LoadOutcome StartLoad() {
  load.textEnded = false;
  load.inLinks = false;
  load.finished = 0;
  load.indexAt = 0;
  load.cells = nullptr;
  load.cellCount = 0;
  if (!load.text.Open(loader.textFileName)) return LoadOutcome::kCannotOpen;
  load.indexed = !loader.indexFileName.empty() && FileExists(loader.indexFileName);
  if (load.indexed && (!load.index.Open(loader.indexFileName, kReadAhead) || !ReadHeader(load.index))) {
    CloseFiles();
    return LoadOutcome::kRejected;
  }
  if (load.indexed) {
    // Runs of links the file holds whole are read from it when looked at.
    std::string host;
    if (ResolveDosName(loader.indexFileName, host)) UseIndexFile(TheFiles().OpenPositional(host));
  }
  load.first = load.current = TheDocument().firstLine;
  load.linked = false;
  load.active = true;
  return LoadOutcome::kLoaded;
}

}  // namespace

const LoaderState& TheLoaderState() { return loader; }

std::string IndexFileNameFor(const std::string& name) {
  const size_t dot = name.find('.', LastComponentStart(name));
  std::string index = name.substr(0, dot) + ".QDA";
  if (index.size() >= kFileNameSize) index.resize(kFileNameSize - 1);
  return index;
}

bool TextFileExists() { return !loader.textFileName.empty() && FileExists(loader.textFileName); }

LoadOutcome ReadDocumentFiles() {
  const LoadOutcome start = StartLoad();
  if (start == LoadOutcome::kLoaded) Run(INT_MAX, false);
  return start;
}

LoadOutcome ReadFirstLines(uint64_t lines) {
  load.firstLines = lines;
  const LoadOutcome start = StartLoad();
  if (start == LoadOutcome::kLoaded) Run(INT_MAX, true);
  return start;
}

bool LoadInProgress() { return load.active && !load.running; }

bool IndexMayHoldAnchor(const char* label) {
  if (!load.active) return true;
  if (!load.indexed) return false;  // a plain text has no anchors
  std::string host;
  std::unique_ptr<PositionalFile> file;
  if (ResolveDosName(loader.indexFileName, host)) file = TheFiles().OpenPositional(host);
  return !file || FileMayHoldAnchor(*file, label);
}

void LoadMore() { Run(kSliceUnits, false); }

void CompleteLoad() { Run(INT_MAX, false); }

void StopLoading() {
  if (!load.active || load.running) return;
  load.active = false;
  CloseFiles();
  // The links read so far go with their line.
  if (load.inLinks) FinishLinks(false);
  if (load.current != load.first) DiscardOpenLine();
}

void SetTextFile(const std::string& name) {
  loader.textFileName = name.size() < kFileNameSize ? name : name.substr(0, kFileNameSize - 1);
  loader.indexFileName = IndexFileNameFor(loader.textFileName);
}

std::string StartupTextName(const std::string& argument) {
  std::string name = argument;
  // Only the last component counts: v1.2/HILFE gets its .TXT too.
  if (name.find('.', LastComponentStart(name)) == std::string::npos) name += ".TXT";
  if (name.size() >= kFileNameSize) name.resize(kFileNameSize - 1);
  return name;
}

void ClearTextFile() {
  loader.textFileName.clear();
  loader.indexFileName.clear();
}

void ResetLoader() {
  StopLoading();
  loader = LoaderState{};
}
namespace {
const StateReset loaderReset(StateFloor::kDocument, ResetLoader);
}  // namespace

}  // namespace qor
