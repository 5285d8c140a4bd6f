#pragma once
// 'h': the levels the reader went down, newest first, in the viewer's popup
// list; the chosen one is gone back to at once, the levels above it dropped.
#include <string>
#include <vector>

namespace qor {

struct Level;

// One entry of the list: its text and the hint line's words for it.
struct HistoryEntry {
  std::string text;    // "1 HAUPT.ZXT    1.204"
  std::string hint;    // "Haupttext: HAUPT.ZXT, Zeile 1.204, Verweis in Zeile 5"
  bool older = false;  // the entry that shows the older levels
};
// The levels first, newest first, after skipping that many of the newest:
// at most the popup list's twelve, the last of them leading on to the older
// levels when not all fit.
std::vector<HistoryEntry> HistoryEntries(int skip = 0);
// Goes back to the level that many levels above the main text (0: "Haupttext").
void GoBackToDepth(int depth);

void LevelHistoryKey();

}  // namespace qor
