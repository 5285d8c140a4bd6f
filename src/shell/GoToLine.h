#pragma once
// ':' asks for a line of the text ("1204") or a place in the section in
// per cent ("50%") and moves the page there as a level of its own, so that
// ESC comes back to where the reader was.
#include <cstdint>
#include <string_view>

namespace qor {

struct Line;

// What the reader typed: a line number, a percentage, or neither.
struct GoToRequest {
  enum Kind : uint8_t { kInvalid, kLine, kPercent } kind = kInvalid;
  uint32_t value = 0;
};
GoToRequest ParseGoTo(std::string_view text);

// The line a percentage of the section holding the page's first line names.
Line* LineAtPercentOfSection(uint32_t percent);
// The page moves to the line (a section break: the next line) as a new level;
// nothing when it is the page's first line already.
void JumpToLine(Line* line);

void GoToLineKey();

}  // namespace qor
