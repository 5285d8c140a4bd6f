#pragma once
// Where a piece of text next occurs in a section of the document: the cells
// of a line up to its first NUL are searched, a piece never runs from one
// line into the next. The stored text is scanned as the loader left it,
// many lines in one pass, so that the search goes at the speed of memory.
#include <cstdint>
#include <string_view>

namespace qor {

struct Line;

struct TextFound {
  Line* line = nullptr;  // the first line from the start on that holds the piece, or null
  Line* last = nullptr;  // without a hit: the last line searched (null if none)
  uint64_t passed = 0;   // lines searched before the hit (or all searched)
  bool atBreak = false;  // without a hit: the search stopped at a section break
};

// Searches from line on (line itself included) to the end of its section or
// of the lines read so far. pattern comes upper-cased (base/UpperCase.h)
// when ignoreCase is set, and is at most 80 characters.
TextFound FindText(Line* line, std::string_view pattern, bool ignoreCase);

}  // namespace qor
