#include "document/Loader.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/FileService.h"
#include "document/Document.h"
#include "base/UpperCase.h"
#include "base/ProgramState.h"

namespace qor {

namespace {

LoaderState loader;

constexpr size_t kReadBuffer = 2049;
constexpr uint8_t kEndOfText = 0x1A;
constexpr uint8_t kCR = 0x0D;
constexpr uint8_t kLF = 0x0A;
constexpr uint8_t kLinkMarker = 'H';
constexpr uint16_t kSectionBreakBit = 0x0002;
constexpr uint16_t kHighlightedBit = 0x0004;
constexpr size_t kHeaderLimit = 80;

// The text file: 0x1A or the physical end ends the text for good, so that
// lines the index still describes stay empty instead of showing what lies
// behind the end mark.
struct TextSource {
  InputFile file;
  bool ended = false;

  bool Read(uint8_t& b) {
    if (ended) return false;
    if (!file.ReadByte(b) || b == kEndOfText) {
      ended = true;
      return false;
    }
    return true;
  }
  bool Peek(uint8_t& b) {
    if (ended) return false;
    if (!file.PeekByte(b) || b == kEndOfText) return false;
    return true;
  }
  // Fast path: copies buffered bytes up to the first that needs a decision
  // (CR, 0x1A, and NUL when nulEnds), at most room of them.
  int CopyOrdinary(char* out, int room, bool nulEnds) {
    if (ended || room <= 0) return 0;
    size_t available = 0;
    const uint8_t* p = file.Buffered(available);
    const size_t n = std::min(available, static_cast<size_t>(room));
    size_t i = 0;
    while (i < n) {
      const uint8_t b = p[i];
      if (b == kCR || b == kEndOfText || (b == 0 && nulEnds)) break;
      ++i;
    }
    std::memcpy(out, p, i);
    file.Consume(i);
    return static_cast<int>(i);
  }
};

bool ReadWord(InputFile& file, uint16_t& value) {
  uint8_t bytes[2];
  if (file.ReadBlock(bytes, 2) != 2) return false;
  value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
  return true;
}

// Reads a length byte and that many bytes; keeps at most size of them.
// The rest is consumed so that the file stays in step.
void ReadField(InputFile& file, char* field, size_t size) {
  uint8_t length = 0;
  if (!file.ReadByte(length)) return;
  for (size_t i = 0; i < length; ++i) {
    uint8_t b = 0;
    if (!file.ReadByte(b)) return;  // a 0x1A inside a field is data; only a missing byte stops
    if (i < size) field[i] = static_cast<char>(b);
  }
}

}  // namespace

LoaderState& TheLoaderState() { return loader; }

std::string IndexFileNameFor(const std::string& name) {
  const size_t dot = name.find('.', LastComponentStart(name));
  std::string index = name.substr(0, dot) + ".QDA";
  if (index.size() >= kFileNameSize) index.resize(kFileNameSize - 1);
  return index;
}

// One text line of the indexed form: at most 80 cells; CR and the byte after
// it end the line; a NUL is stored and ends it; after 80 cells the next two
// bytes (the CR LF of a full line) are dropped.
void ReadIndexedLine(TextSource& text, Line& line) {
  int cells = 0;
  for (;;) {
    cells += text.CopyOrdinary(line.text + cells, kLineCells - cells, true);
    if (cells == kLineCells) {
      uint8_t b = 0;
      text.Read(b);
      text.Read(b);
      return;
    }
    uint8_t b = 0;
    if (!text.Read(b)) return;
    if (b == kCR) {
      text.Read(b);
      return;
    }
    line.text[cells++] = static_cast<char>(b);
    if (b == 0) return;
  }
}

// One text line of the plain form, with a look-ahead byte: lines longer
// than 80 cells wrap, a lone CR ends a line by itself.
void ReadPlainLine(TextSource& text, Line& line) {
  int cells = 0;
  for (;;) {
    // Ordinary bytes in bulk, but never the 80th: after it comes the wrap test.
    cells += text.CopyOrdinary(line.text + cells, kLineCells - 1 - cells, false);
    uint8_t b = 0;
    if (!text.Peek(b)) {
      text.ended = true;
      return;
    }
    if (b == kCR) {
      text.Read(b);
      if (text.Peek(b) && b == kLF) text.Read(b);
      return;
    }
    text.Read(b);
    line.text[cells++] = static_cast<char>(b);
    if (cells == kLineCells) {
      if (!text.Peek(b) || b != kCR) return;
    }
  }
}

namespace {

void ReadLinkRecord(InputFile& index, Line& line) {
  Link* link = NewLink();
  uint16_t flags = 0;
  ReadWord(index, flags);
  link->flags = flags;
  ReadField(index, link->labelName, kLabelSize);
  ReadField(index, link->target, kTargetSize);
  for (char& c : link->target) c = static_cast<char>(UpperCase(static_cast<uint8_t>(c)));
  uint8_t column = 0, extent = 0;
  if (!index.ReadByte(column)) column = 0;
  if (!index.ReadByte(extent)) extent = 0;
  link->column = column;
  link->extent = extent;
  InsertLinkByColumn(&line, link);
  // Within a link an underscore stands for a blank; the cell range is taken
  // as the record holds it (8-bit sum) and clipped to the line.
  const int last = link->LastColumn();
  for (int c = column; c <= last && c < kLineCells; ++c)
    if (line.text[c] == '_') line.text[c] = ' ';
}

bool VersionAccepted(const uint8_t* header, size_t length) {
  if (length >= 23 && std::memcmp(header + 19, "1.10", 4) == 0) return true;
  if (length >= 23 && std::memcmp(header + 19, "1.20", 4) == 0) return true;
  return length == 22 && std::memcmp(header + 19, "1.1", 3) == 0;
}

// Reads the header line: CR skipped, LF ends it, at most 80 characters.
bool ReadHeader(InputFile& index) {
  uint8_t header[kHeaderLimit] = {};
  size_t length = 0;
  while (length < kHeaderLimit) {
    uint8_t b = 0;
    if (!index.ReadByte(b)) break;
    if (b == kLF) break;
    if (b == kCR) continue;
    header[length++] = b;
  }
  return VersionAccepted(header, length);
}

// Returns false when the version was refused (the load ends without redraw).
bool ReadIndexedForm(TextSource& text, InputFile& index) {
  if (!ReadHeader(index)) return false;
  Document& doc = TheDocument();
  Line* current = doc.firstLine;
  for (;;) {
    ReadIndexedLine(text, *current);
    uint16_t lineFlags = 0;
    if (ReadWord(index, lineFlags)) {
      current->sectionBreak = lineFlags & kSectionBreakBit;
      current->highlighted = lineFlags & kHighlightedBit;
    }
    uint8_t b = 0;
    bool more = index.ReadByte(b);
    while (more && b == kLinkMarker) {
      if (doc.memoryOk) ReadLinkRecord(index, *current);
      more = index.ReadByte(b);
    }
    if (!more || b == kEndOfText || !doc.memoryOk) break;
    current = AppendLineAfter(current);
  }
  if (current != doc.firstLine) DeleteLine(current);
  return true;
}

void ReadPlainForm(TextSource& text) {
  Document& doc = TheDocument();
  Line* current = doc.firstLine;
  for (;;) {
    ReadPlainLine(text, *current);
    if (text.ended || !doc.memoryOk) break;
    current = AppendLineAfter(current);
  }
  if (current != doc.firstLine && current->text[0] == 0) DeleteLine(current);
}

}  // namespace

bool TextFileExists() { return !loader.textFileName.empty() && FileExists(loader.textFileName); }

LoadOutcome ReadDocumentFiles() {
  TextSource text;
  if (!text.file.Open(loader.textFileName, kReadBuffer)) return LoadOutcome::kCannotOpen;
  if (loader.indexFileName.empty() || !FileExists(loader.indexFileName)) {
    ReadPlainForm(text);
    text.file.Close();
  } else {
    InputFile index;
    const bool opened = index.Open(loader.indexFileName, kReadBuffer);
    const bool accepted = opened && ReadIndexedForm(text, index);
    index.Close();
    text.file.Close();
    if (!accepted) return LoadOutcome::kRejected;
  }
  return LoadOutcome::kLoaded;
}

void SetTextFile(const std::string& name) {
  loader.textFileName = name.size() < kFileNameSize ? name : name.substr(0, kFileNameSize - 1);
  loader.indexFileName = IndexFileNameFor(loader.textFileName);
}

void ResetLoader() { loader = LoaderState{}; }
namespace {
const StateReset loaderReset(StateFloor::kDocument, ResetLoader);
}  // namespace

}  // namespace qor
