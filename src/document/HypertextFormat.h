#pragma once
// The hypertext pair on disk: a .ZXT text of code page 437 lines ended by
// CR LF, and beside it a .QDA link index with one group of line flags and
// link records for each line. The viewer's loader and qordoc's byte-exact
// readers and writers take their flags, field sizes and limits from here.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qor {

// A line holds 80 cells; a link covers cells column ... column + extent.
inline constexpr int kLineCells = 80;
// The end of the cells a link record covers among count stored ones:
// column up to column + extent (the sum in 8 bits, as a record holds it),
// that one too.
constexpr unsigned LinkCellsEnd(uint8_t column, uint8_t extent, unsigned count) {
  const unsigned last = static_cast<uint8_t>(column + extent);
  return last < count ? last + 1 : count;
}

// The fields a link keeps of its label and target; longer ones are cut.
inline constexpr int kLabelSize = 21;
inline constexpr int kTargetSize = 51;

// The two bytes of link flags.
enum LinkFlags : uint16_t {
  kLinkReference = 0x0001,  // clear: an anchor
  kLinkSameDocument = 0x0002,
  kLinkRunProgram = 0x0004,
};

// The two bytes of line flags that begin each group.
enum LineFlags : uint16_t {
  kLineSectionBreak = 0x0002,
  kLineHighlighted = 0x0004,
};

// Each link record of a group begins with this byte; any other ends the group.
inline constexpr uint8_t kLinkMarker = 'H';
// Ends the text, and as a group end the index.
inline constexpr uint8_t kEndOfText = 0x1A;
// What a writer puts at a group's end (neither the marker nor the end of text).
inline constexpr uint8_t kGroupEnd = 0x0D;

// The header line: at most 80 characters are read (CR skipped, LF ends it),
// the version stands at 0-based position 19.
inline constexpr size_t kHeaderLimit = 80;
inline constexpr size_t kVersionAt = 19;

// True when the loader accepts the version of a header line as read (without
// its CR and LF): "1.10" or "1.20" at the version's place, or a line of 22
// characters that ends in "1.1".
constexpr bool IndexVersionAccepted(std::string_view line) {
  if (line.size() >= kVersionAt + 4) {
    const std::string_view v = line.substr(kVersionAt, 4);
    if (v == "1.10" || v == "1.20") return true;
  }
  return line.size() == kVersionAt + 3 && line.substr(kVersionAt) == "1.1";
}

}  // namespace qor
