#pragma once
// Where the page stands, as '=' and Ctrl-G show it on the bottom row:
// "HAUPT.ZXT  Zeile 1.204 von 20.000  6 %  2. Ebene".
#include <cstdint>
#include <string>

namespace qor {

struct Line;

struct PagePosition {
  std::string textName;  // the text's file name without its directory
  uint32_t line = 0;     // the number of the page's first line, from 1
  uint32_t lines = 0;    // the lines of the whole text
  uint16_t depth = 0;    // the level
};
// Counts the lines; a text still being read is read to its end first.
PagePosition CurrentPagePosition();
// The report in code page 437.
std::string PositionReport(const PagePosition& position);
// A number with a '.' between each three digits, as German writes them.
std::string GroupedNumber(uint32_t n);
// The number of a line of the document, from 1 at its first line.
uint32_t LineNumberOf(const Line* line);
// The line with that number, the last one when the text is shorter.
Line* LineWithNumber(uint32_t number);
void ShowPositionInfo();

}  // namespace qor
