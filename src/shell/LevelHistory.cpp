/*
 * Shows the levels as a popup list and goes back to the one chosen. The list is built from the
 * navigation state, one screenful at a time; a skip count says how many of the newest levels are
 * passed over, and the entry for older levels raises it and builds the list again. The chosen
 * entry is turned into a depth counted from the main text, and the levels above it are dropped
 * before the ordinary step back.
 */
#include "shell/LevelHistory.h"

#include <cstring>

#include "base/Cp437.h"
#include "platform/machine/FileService.h"
#include "platform/machine/WindowService.h"
#include "screen/PopupList.h"
#include "shell/Navigation.h"
#include "shell/PositionInfo.h"
#include "shell/ReaderLine.h"

namespace qor {

namespace {
constexpr auto kTitle = Cp437(" Ebenen ");
constexpr auto kArea = Cp437(", Fläche ");
constexpr auto kNoLevels = Cp437("Keine Ebenen: dies ist der Haupttext");
constexpr auto kOlder = Cp437("ältere Ebenen");
constexpr auto kOlderHint = Cp437("Die älteren Ebenen zeigen");
constexpr size_t kNameColumns = 12;
// One key for each entry by its position; it is also the first character of the entry's text,
// hence hotkey position 0.
constexpr char kHotkeys[] = "123456789ABC";

std::string DepthName(int depth) { return depth == 0 ? "Haupttext" : std::to_string(depth) + ". Ebene"; }
}  // namespace

std::vector<HistoryEntry> HistoryEntries(int skip) {
  std::vector<const Level*> levels;
  // The list runs from the main text to the newest level, so the index in the vector is the depth.
  for (const Level* l = TheNavigationState().levelList; l; l = l->next) levels.push_back(l);
  std::vector<HistoryEntry> out;
  const int newest = static_cast<int>(levels.size()) - 1 - skip;
  // Where the rest does not fit, the last room leads on to the older ones.
  const size_t rooms = newest + 1 > kMaxMenuEntries ? kMaxMenuEntries - 1 : kMaxMenuEntries;
  for (int depth = newest; depth >= 0 && out.size() < rooms; --depth) {
    const Level& level = *levels[static_cast<size_t>(depth)];
    const std::string file(level.fileName, strnlen(level.fileName, sizeof level.fileName));
    std::string name = file.substr(LastComponentStart(file)).substr(0, kNameColumns);
    name.resize(kNameColumns, ' ');
    HistoryEntry entry;
    // For a picture the position is the number of a hot area, not a line.
    const std::string where = level.wasPicture ? std::string("Bild") : GroupedNumber(level.position);
    entry.text = std::string(1, kHotkeys[out.size()]) + ' ' + name + ' ';
    // The blanks between push the position to the right edge; one byte of the menu text is kept
    // free.
    entry.text += std::string(kMenuTextSize - 1 - entry.text.size() - where.size(), ' ') + where;
    entry.hint = DepthName(depth) + ": " + file;
    if (level.wasPicture) {
      entry.hint += std::string(kArea.view()) + std::to_string(level.position);
    } else {
      entry.hint += ", Zeile " + GroupedNumber(level.position);
      if (level.cursorRow >= 1) entry.hint += ", Verweis in Zeile " + std::to_string(level.cursorRow);
    }
    out.push_back(entry);
  }
  if (newest + 1 > kMaxMenuEntries) {
    HistoryEntry more;
    more.text = std::string(1, kHotkeys[out.size()]) + ' ' + std::string(kOlder.view());
    more.hint = kOlderHint.view();
    more.older = true;
    out.push_back(more);
  }
  return out;
}

// Drops levels until the wanted one is the newest, then lets GoBack return to it. From four
// levels, depth 1 drops two and goes back from the second. A depth outside the list does nothing.
void GoBackToDepth(int depth) {
  if (depth < 0 || depth >= TheNavigationState().levelDepth) return;
  while (TheNavigationState().levelDepth > depth + 1) DropNewestLevel();
  GoBack();
}

namespace {
// One list of entries; the chosen entry, 0 when cancelled.
int ChooseFromList(const std::vector<HistoryEntry>& entries) {
  PopupList list;
  list.escapeAllowed = true;
  list.hasTitle = true;
  std::memcpy(list.titleText, kTitle.bytes, kTitle.size);
  list.titleMode = kTitleTopCentre;
  std::memcpy(list.frameChars, kMenuFrame.bytes, 8);
  list.entryCount = static_cast<uint16_t>(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    MenuEntry& entry = list.entries[i];
    std::memcpy(entry.entryText, entries[i].text.data(), std::min<size_t>(entries[i].text.size(), kMenuTextSize - 1));
    entry.hotkey = kHotkeys[i];
    entry.hotkeyPosition = 0;
    entry.hint = entries[i].hint.c_str();
  }
  CentrePopupList(list);
  return PopupSelect(list);
}
}  // namespace

void LevelHistoryKey() {
  int skip = 0;
  std::vector<HistoryEntry> entries = HistoryEntries(skip);
  if (entries.empty()) {
    ShowReaderLine(kNoLevels);
    return;
  }
  for (;; entries = HistoryEntries(skip)) {
    const int chosen = ChooseFromList(entries);
    if (chosen == 0) return;
    if (entries[static_cast<size_t>(chosen - 1)].older) {
      // The entries before this one are the levels already shown. With 15 levels it is entry 12,
      // so skip becomes 11 and the next list holds depths 3 to 0.
      skip += chosen - 1;
      continue;
    }
    // Entry 1 is the newest level not skipped: with 15 levels and skip 11 it gives 15 - 11 - 1 =
    // depth 3.
    GoBackToDepth(TheNavigationState().levelDepth - skip - chosen);
    return;
  }
}

}  // namespace qor
