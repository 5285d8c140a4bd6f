/*
 * Gives the reader keys first use of an event: what the last key left shown is cleared, then the
 * key's command runs. A false result leaves the event to the caller, even though a report or hits
 * may have been cleared by it.
 */
#include "shell/ReaderKeys.h"

#include "shell/BookOrderMoves.h"
#include "shell/ClipboardCopy.h"
#include "shell/GoToLine.h"
#include "shell/LevelHistory.h"
#include "shell/Marks.h"
#include "shell/PositionInfo.h"
#include "shell/ReaderLine.h"
#include "shell/SearchPrompt.h"

namespace qor {

namespace {
bool IsSearchKey(uint8_t c) { return c == '/' || c == '?'; }
}  // namespace

bool HandleReaderKey(const InputEvent& e) {
  if (!e.happened) return false;
  const uint8_t c = e.character;
  // The order matters: old hits and the old line go before the switch, so a command's own report
  // is not wiped at once.
  if (SearchHitsShown() && !IsSearchKey(c)) ClearSearchHits();
  CloseReaderLine();
  switch (c) {
    case '/': SearchPromptKey(false); return true;
    case '?': SearchPromptKey(true); return true;
    case '=':
    case kKeyCtrlG: ShowPositionInfo(); return true;
    case ':': GoToLineKey(); return true;
    case 'm': MarkKey(); return true;
    case '\'': GoToMarkKey(); return true;
    case 'h': LevelHistoryKey(); return true;
    case ']': MoveInBookOrder(1); return true;
    case '[': MoveInBookOrder(-1); return true;
    case 'y': CopyPageKey(); return true;
    case 'Y': CopyLinkTargetKey(); return true;
    default: return false;
  }
}

}  // namespace qor
