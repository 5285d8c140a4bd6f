#pragma once
// A framed list of choices in the middle of the screen, run modally.
#include <cstdint>

#include "screen/MenuEngine.h"

namespace qor {

struct PopupList {
  bool escapeAllowed = false;  // ESC and clicks outside cancel
  bool ownHintLine = false;    // the list opens its own hint line over row 24
  bool hasTitle = false;
  char frameChars[9] = {};                // as in WindowDefinition
  uint16_t x1 = 0, y1 = 0, boxWidth = 0;  // computed by CentrePopupList
  uint16_t entryCount = 0;                // 1..12
  char titleText[kMenuTextSize] = {};
  uint8_t titleMode = 0;               // the SetTitle mode
  MenuEntry entries[kMaxMenuEntries];  // entry i (1-based) is entries[i - 1]
  MenuEntry& Entry(int i) { return entries[i - 1]; }
  const MenuEntry& Entry(int i) const { return entries[i - 1]; }
};

void CentrePopupList(PopupList& list);
// The chosen entry, 0 when cancelled.
int PopupSelect(PopupList& list);
// The entry under a screen cell, 0 when none (or a separator).
int ItemAt(const PopupList& list, int x, int y);

}  // namespace qor
