#pragma once
// The one hypertext document in memory: a doubly linked chain of 80-cell
// lines, each with its links sorted by column.
#include <cstdint>

namespace qor {

inline constexpr int kLineCells = 80;
inline constexpr int kLabelSize = 21;
inline constexpr int kTargetSize = 51;

enum LinkFlags : uint16_t {
  kLinkReference = 0x0001,
  kLinkSameDocument = 0x0002,
  kLinkRunProgram = 0x0004,
};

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

struct Line {
  char text[kLineCells] = {};
  bool sectionBreak = false;
  bool highlighted = false;
  Link* links = nullptr;
  Line* next = nullptr;
  Line* previous = nullptr;
};

struct Document {
  Line* firstLine = nullptr;
  Line* topLine = nullptr;
  Line* bottomLine = nullptr;
  bool memoryOk = true;
};

Document& TheDocument();

void CheckMemory();
Line* NewLine();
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

}  // namespace qor
