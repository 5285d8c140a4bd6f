/*
 * Answers where the page stands by walking the document's linked lines, since a line holds no
 * number of its own here. CurrentPagePosition gathers the figures in one pass, PositionReport
 * turns them into text without touching the document, and ShowPositionInfo joins the two on the
 * bottom row.
 */
#include "shell/PositionInfo.h"

#include "base/Cp437.h"
#include "document/Document.h"
#include "document/Loader.h"
#include "platform/machine/FileService.h"
#include "screen/LoadOnDemand.h"
#include "shell/Navigation.h"
#include "shell/ReaderLine.h"

namespace qor {

std::string GroupedNumber(uint32_t n) {
  std::string digits = std::to_string(n);
  // Dots go in from the right, so the places still to come do not shift: 1234567 becomes 1234.567,
  // then 1.234.567. Three digits start at 0 and get none.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ".");
  return digits;
}

uint32_t LineNumberOf(const Line* line) {
  uint32_t n = 1;
  for (const Line* l = TheDocument().firstLine; l && l != line; l = l->next) ++n;
  return n;
}

Line* LineWithNumber(uint32_t number) {
  Line* line = TheDocument().firstLine;
  for (uint32_t n = 1; n < number && line && line->next; ++n) line = line->next;
  return line;
}

PagePosition CurrentPagePosition() {
  CompleteLoadBehindWaitBox();
  PagePosition position;
  const std::string& name = TheLoaderState().textFileName;
  position.textName = name.substr(LastComponentStart(name));
  const Document& document = TheDocument();
  for (const Line* l = document.firstLine; l; l = l->next) {
    ++position.lines;
    if (l == document.topLine) position.line = position.lines;
  }
  position.depth = TheNavigationState().levelDepth;
  return position;
}

std::string PositionReport(const PagePosition& p) {
  std::string out = p.textName.empty() ? std::string("Kein Text") : p.textName;
  out += "  Zeile " + GroupedNumber(p.line) + " von " + GroupedNumber(p.lines);
  const uint64_t percent = p.lines ? uint64_t{p.line} * 100 / p.lines : 0;
  out += "  " + std::to_string(percent) + " %  ";
  out += p.depth == 0 ? std::string("Haupttext") : std::to_string(p.depth) + ". Ebene";
  return out;
}

void ShowPositionInfo() { ShowReaderLine(PositionReport(CurrentPagePosition())); }

}  // namespace qor
