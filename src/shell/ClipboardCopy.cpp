/*
 * Builds a UTF-8 copy of the page or of the selected link's target from CP437 storage, hands it to
 * the console's clipboard and confirms on the reader row; counting and shortening touch only that
 * message.
 */
#include "shell/ClipboardCopy.h"

#include <cstring>

#include "base/Cp437.h"
#include "document/Document.h"
#include "document/LineStore.h"
#include "platform/Machine.h"
#include "shell/Navigation.h"
#include "shell/PageViewer.h"
#include "shell/ReaderLine.h"

namespace qor {

namespace {
constexpr auto kNoLink = Cp437("Kein Verweis angewählt: nichts kopiert");
constexpr size_t kShownTarget = 50;
}  // namespace

std::string PageTextForCopy() {
  std::string out;
  for (int r = 1; r <= kPageRows; ++r) {
    const Line* line = ThePageState().pageLines[r];
    if (!line) break;
    std::string cells(StoredCells(*line));
    for (char& c : cells)
      if (c == '\0') c = ' ';
    // For a row of blanks the search gives npos, and npos + 1 is 0, so all cells go and an empty
    // line stays.
    cells.erase(cells.find_last_not_of(' ') + 1);
    out += Cp437ToUtf8(cells) + "\n";
  }
  return out;
}

std::string SelectedTargetForCopy() {
  const LinkCursor& cursor = TheLinkCursor();
  if (!cursor.selected || !cursor.link) return {};
  const Link& link = *cursor.link;
  // The field may be full without a closing zero, so the length is bounded by its size.
  std::string target(link.target, strnlen(link.target, kTargetSize));
  if (target.empty()) target.assign(link.labelName, strnlen(link.labelName, kLabelSize));
  return Cp437ToUtf8(target);
}

void CopyPageKey() {
  const std::string text = PageTextForCopy();
  int rows = 0;
  for (char c : text) rows += c == '\n';
  TheConsole().CopyToClipboard(text);
  ShowReaderLine("Kopiert: die Seite, " + std::to_string(rows) + (rows == 1 ? " Zeile" : " Zeilen"));
}

void CopyLinkTargetKey() {
  const std::string target = SelectedTargetForCopy();
  if (target.empty()) {
    ShowReaderLine(kNoLink);
    return;
  }
  TheConsole().CopyToClipboard(target);
  // Cut in CP437, where one byte is one character; a cut in UTF-8 could split an umlaut.
  const std::string shown = Utf8ToCp437(target);
  ShowReaderLine("Kopiert: " + shown.substr(0, kShownTarget));
}

}  // namespace qor
