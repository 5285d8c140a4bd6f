// The hypertext pair (.ZXT text, .QDA link index) as an exact byte model.
//
// Parsing follows the viewer's reading order, and writing the model back gives
// the same bytes: whatever the viewer does not interpret (odd headers, ignored
// flag bits, group-end values, bytes after the last group) is kept verbatim.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/UpperCase.h"
#include "document/HypertextFormat.h"
#include "document/Loader.h"

namespace qordoc {

using Bytes = std::string;  // raw file bytes

// The viewer's definitions (document/HypertextFormat.h) under the names and
// types the byte model works with.
inline constexpr uint16_t kReference = qor::kLinkReference;
inline constexpr uint16_t kSameDocument = qor::kLinkSameDocument;
inline constexpr uint16_t kRunProgram = qor::kLinkRunProgram;
inline constexpr uint16_t kSectionBreak = qor::kLineSectionBreak;
inline constexpr uint16_t kHighlighted = qor::kLineHighlighted;
inline constexpr size_t kLabelLimit = qor::kLabelSize;
inline constexpr size_t kTargetLimit = qor::kTargetSize;
inline constexpr size_t kLineCells = qor::kLineCells;
inline constexpr uint8_t kGroupEnd = qor::kGroupEnd;

struct LinkRecord {
  uint16_t flags = 0;
  Bytes label;   // any length up to 255; the viewer keeps 21
  Bytes target;  // any length up to 255; the viewer keeps 51
  uint8_t column = 0;
  uint8_t extent = 0;
};

struct LineGroup {
  uint16_t flags = 0;  // raw, ignored bits included
  std::vector<LinkRecord> links;
  uint8_t end = kGroupEnd;
};

// One piece of the text file between CR LF pairs.
struct TextLine {
  Bytes bytes;
  bool lineEnd = true;  // followed by CR LF; only the last piece may lack it
};

struct Hypertext {
  std::vector<TextLine> lines;
  bool hasIndex = true;
  Bytes header;                   // the header line as the viewer consumes it, CR and LF included
  std::vector<LineGroup> groups;  // complete groups, in file order
  Bytes tail;                     // bytes after the last complete group (partial group, or after 0x1A)
};

void ParseTextFile(const Bytes& zxt, Hypertext& doc);
void ParseIndexFile(const Bytes& qda, Hypertext& doc);
Bytes WriteTextFile(const Hypertext& doc);
Bytes WriteIndexFile(const Hypertext& doc);

// What is wrong with a link record on a line of lineLength cells, or "" when
// nothing is: fields over the viewer's limits, cells beyond the 80 of a line,
// and a visible reference beyond the line's text.
std::string LinkFault(const LinkRecord& link, size_t lineLength);

// The header text the build writes by default, without its CR LF.
Bytes DefaultHeader(const Bytes& version);

// True when the viewer accepts the header's version.
bool HeaderVersionAccepted(const Bytes& header);

// A name or target upper-cased by the viewer's rule.
inline std::string UpperCaseName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(qor::UpperCase(static_cast<uint8_t>(c)));
  return out;
}

// The name of the index beside a text: up to the first '.', then ".QDA" (the viewer's rule).
using qor::IndexFileNameFor;

// The lines the viewer makes of the text file when it has an index: one
// ReadIndexedLine after another until the bytes run out (at most 80 cells).
std::vector<Bytes> IndexedLines(const Bytes& zxt);

}  // namespace qordoc
