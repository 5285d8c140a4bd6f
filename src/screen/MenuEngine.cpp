#include "screen/MenuEngine.h"

#include <algorithm>

#include "settings/ColourScheme.h"
#include "platform/Machine.h"
#include "base/ProgramState.h"

namespace qor {

namespace {

MenuEngineState engine;

constexpr uint8_t kAltBit = 0x08;
constexpr auto kSeparatorLine = Cp437("─────────────────────────");
static_assert(kSeparatorLine.size == 25);

Menu& MenuAt(int m) { return engine.table->menus[m - 1]; }

WindowDefinition RowWindow(int row) {
  WindowDefinition d;
  d.x1 = 0;
  d.x2 = 79;
  d.y1 = d.y2 = static_cast<int16_t>(row);
  d.foreground = Colour(MenuColour).foreground;
  d.background = Colour(MenuColour).background;
  return d;
}

void WriteStatusText() {
  if (engine.hintWindow == kNoWindow) return;
  UseWindow(engine.hintWindow);
  GotoXY(2, 1);
  ClrEol();
  WriteString(engine.statusText, kStatusTextSize);
}

void CloseAll() {
  HideMouse();
  if (engine.pulldownMode) ClosePulldown();
  DrawMenuBar();
  ShowMouse();
}

void DrawAllTitlesWithHotkeys() {
  HideMouse();
  for (int m = 1; m <= engine.menuCount; ++m) DrawMenuTitle(m, false, true);
  ShowMouse();
}

void MakeDown(InputEvent& e) {
  e.character = 0;
  e.scanCode = kScanDown;
}

void MoveHighlight(int to) {
  HideMouse();
  DrawMenuEntry(engine.currentMenu, engine.currentEntry, false);
  engine.currentEntry = to;
  DrawMenuEntry(engine.currentMenu, engine.currentEntry, true);
  ShowMouse();
}

int NextEntry(const Menu& menu, int i) {
  if (i >= menu.entryCount) return 1;
  ++i;
  if (menu.Entry(i).IsSeparator()) ++i;
  return i > menu.entryCount ? 1 : i;
}

int PreviousEntry(const Menu& menu, int i) {
  i = i <= 1 ? menu.entryCount : i - 1;
  if (menu.Entry(i).IsSeparator()) --i;
  return i < 1 ? menu.entryCount : i;
}

// Right and Left move along the bar; an open pull-down follows.
void StepMenu(int direction) {
  engine.stayInMenu = true;
  HideMouse();
  bool showHotkey = true;
  if (engine.pulldownMode) {
    ClosePulldown();
    showHotkey = false;
  }
  DrawMenuTitle(engine.currentMenu, false, showHotkey);
  int m = engine.currentMenu + direction;
  if (m > engine.menuCount) m = 1;
  if (m < 1) m = engine.menuCount;
  engine.currentMenu = m;
  DrawMenuTitle(m, true, showHotkey);
  if (engine.pulldownMode) OpenPulldown(m);
  ShowMouse();
}

void SwitchPulldown(int m) {
  HideMouse();
  if (engine.pulldownWindow != kNoWindow) ClosePulldown();
  engine.currentMenu = m;
  OpenPulldown(m);
  ShowMouse();
}

void ClearPerCallState() {
  engine.altMode = engine.barMode = engine.pulldownMode = false;
  engine.currentMenu = engine.currentEntry = 0;
  engine.mouseTracking = engine.stayInMenu = engine.hotkeyFound = engine.keyDuringAlt = false;
}

}  // namespace

MenuEngineState& TheMenuEngineState() { return engine; }

int MenuTextLength(const char* text, int size) {
  int n = 0;
  while (n < size && text[n] != 0) ++n;
  return n;
}

void DefineMenus(MenuTable& table) {
  engine.table = &table;
  engine.menuCount = 0;
  while (engine.menuCount < kMaxMenus && table.menus[engine.menuCount].titleText[0] != 0) ++engine.menuCount;
  for (int m = 0; m < engine.menuCount; ++m)
    table.menus[m].titleSize = static_cast<uint16_t>(MenuTextLength(table.menus[m].titleText) + 1);
  engine.menusDefined = true;
  engine.menuBarActive = true;
}

void LayoutMenus(MenuTable& table) {
  int count = 0;
  while (count < kMaxMenus && table.menus[count].titleText[0] != 0) ++count;
  for (int j = 0; j < count; ++j) {
    Menu& menu = table.menus[j];
    if (j == 0) {
      menu.titleColumn = 2;
      menu.pulldownColumn = 0;
    } else {
      const Menu& before = table.menus[j - 1];
      menu.titleColumn = static_cast<uint16_t>(before.titleColumn + MenuTextLength(before.titleText) + 2);
      menu.pulldownColumn = static_cast<uint16_t>(menu.titleColumn - 2);
    }
    int longest = 0;
    for (int i = 1; i <= menu.entryCount && i <= kMaxMenuEntries; ++i)
      longest = std::max(longest, MenuTextLength(menu.Entry(i).entryText));
    menu.pulldownWidth = static_cast<uint16_t>(longest + 5);
    if (menu.pulldownColumn + menu.pulldownWidth > 79) menu.pulldownColumn = static_cast<uint16_t>(79 - menu.pulldownWidth);
  }
}

void OpenMenuBar() {
  if (!engine.menusDefined) {
    if (CurrentWindow() != kNoWindow) WriteString("Kein Menu aktiv");
    ExitProgramWithMessage("Kein Menu aktiv", 1);
  }
  HideMouse();
  engine.barWindow = OpenWindow(RowWindow(0));
  DrawMenuBar();
  if (engine.hintLineEnabled) {
    engine.hintWindow = OpenWindow(RowWindow(24));
    WriteStatusText();
  }
  ShowMouse();
}

void CloseMenuBar() {
  if (!engine.menuBarActive) return;
  HideMouse();
  if (engine.pulldownWindow != kNoWindow) CloseWindow(engine.pulldownWindow);
  if (engine.hintLineEnabled && engine.hintWindow != kNoWindow) CloseWindow(engine.hintWindow);
  if (engine.barWindow != kNoWindow) CloseWindow(engine.barWindow);
  engine.menuBarActive = false;
  ShowMouse();
}

void DrawMenuTitle(int m, bool highlighted, bool showHotkey) {
  const Menu& menu = MenuAt(m);
  UseWindow(engine.barWindow);
  UseColour(highlighted ? MenuBarColour : MenuColour);
  GotoXY(menu.titleColumn, 1);
  WriteString(" ");
  WriteString(std::string_view(menu.titleText, MenuTextLength(menu.titleText)));
  WriteString(" ");
  if (showHotkey) {
    UseColour(highlighted ? MenuBarHotkeyColour : MenuHotkeyColour);
    GotoXY(menu.titleColumn + menu.hotkeyPosition + 1, 1);
    WriteString(std::string_view(&menu.hotkey, 1));
  }
}

void DrawMenuBar() {
  for (int m = 1; m <= engine.menuCount; ++m) DrawMenuTitle(m, false, false);
  if (engine.hintWindow != kNoWindow) {
    UseWindow(engine.hintWindow);
    ClrEol();
  }
}

void OpenPulldown(int m) {
  DrawMenuBar();
  DrawMenuTitle(m, true, false);
  const Menu& menu = MenuAt(m);
  WindowDefinition d;
  d.x1 = static_cast<int16_t>(menu.pulldownColumn);
  d.y1 = 1;
  d.x2 = static_cast<int16_t>(menu.pulldownColumn + menu.pulldownWidth);
  d.y2 = static_cast<int16_t>(menu.entryCount + 2);
  d.foreground = d.frameForeground = Colour(MenuColour).foreground;
  d.background = d.frameBackground = Colour(MenuColour).background;
  d.frameOn = true;
  SetFrame(d, kMenuFrame);
  engine.pulldownWindow = OpenWindow(d);
  engine.currentEntry = 1;
  engine.pulldownMode = true;
  for (int i = 1; i <= menu.entryCount; ++i) DrawMenuEntry(m, i, false);
  DrawMenuEntry(m, 1, true);
}

void DrawEntryRow(const MenuEntry& entry, int row, int w, bool highlighted, Window hintWindow) {
  const Window own = CurrentWindow();
  UseColour(highlighted ? MenuBarColour : MenuColour);
  DirectWrite(2, row, " ", 1);
  DirectWrite(w - 2, row, " ", 1);
  if (entry.IsSeparator()) {
    DirectWrite(2, row, kSeparatorLine, w - 3);
    return;
  }
  DirectWrite(3, row, std::string_view(entry.entryText, kMenuTextSize), w - 5);
  if (highlighted && hintWindow != kNoWindow) {
    UseWindow(hintWindow);
    GotoXY(2, 1);
    if (entry.hint) WriteString(entry.hint, kStatusTextSize);
    ClrEol();
    UseWindow(own);
  }
  UseColour(highlighted ? MenuBarHotkeyColour : MenuHotkeyColour);
  DirectWrite(entry.hotkeyPosition + 3, row, std::string_view(&entry.hotkey, 1), 1);
}

void DrawMenuEntry(int m, int i, bool highlighted) {
  const Menu& menu = MenuAt(m);
  UseWindow(engine.pulldownWindow);
  DrawEntryRow(menu.Entry(i), i, menu.pulldownWidth, highlighted, ActiveHintWindow());
}

Window ActiveHintWindow() { return engine.hintLineEnabled ? engine.hintWindow : kNoWindow; }

void ShowStatusText() {
  if (ActiveHintWindow() != kNoWindow) WriteStatusText();
}

void ClosePulldown() {
  if (engine.pulldownWindow != kNoWindow) CloseWindow(engine.pulldownWindow);
  ShowStatusText();
}

int MenuAtColumn(int x) {
  for (int m = 1; m <= engine.menuCount; ++m) {
    const Menu& menu = MenuAt(m);
    if (menu.titleColumn - 1 <= x && x < menu.titleColumn + menu.titleSize) return m;
  }
  return 0;
}

EntryHit EntryAt(int x, int y, int& entry) {
  entry = 0;
  if (engine.pulldownWindow == kNoWindow || engine.currentMenu == 0) return kEntryOutside;
  const Menu& menu = MenuAt(engine.currentMenu);
  const int i = y - 1;
  if (i < 1 || i > menu.entryCount) return kEntryOutside;
  const int x1 = menu.pulldownColumn;
  if (x <= x1 || x >= x1 + menu.pulldownWidth) return kEntryOutside;
  if (x == x1 + 1 || x == x1 + menu.pulldownWidth - 1) return kEntryMargin;
  entry = i;
  return menu.Entry(i).IsSeparator() ? kEntrySeparator : kEntryHit;
}

void MenuBeep() {
  // The PC speaker's 90 Hz tone lasted 220 ms; the bell stands for it, the wait keeps the pace.
  TheConsole().Bell();
  TheConsole().Delay(220);
}

MenuChoice MenuSelect(InputEvent& event) {
  if (!engine.menuBarActive || engine.menuCount == 0) {
    ReadEvent(event);
    return {};
  }
  ClearPerCallState();
  const auto clearEvent = [&] { event = InputEvent{}; };
  for (;;) {
    ReadEvent(event);
    const uint8_t action = ActionButton();
    if (!engine.mouseTracking) {
      engine.keyDuringAlt = event.character != 0 && engine.altMode;

      // Alt held shows the hotkeys; its release highlights the first title.
      const bool altDown = event.shiftState & kAltBit;
      if (altDown && !engine.altMode && !engine.pulldownMode) {
        DrawAllTitlesWithHotkeys();
        engine.altMode = true;
        engine.barMode = false;
        engine.stayInMenu = true;
      } else if (engine.altMode && !altDown && !engine.pulldownMode) {
        DrawAllTitlesWithHotkeys();
        HideMouse();
        DrawMenuTitle(1, true, true);
        ShowMouse();
        engine.altMode = false;
        engine.barMode = true;
        engine.currentMenu = 1;
        engine.stayInMenu = true;
      }

      // ESC leaves the menus; Enter chooses in a pull-down and opens one from the bar.
      const bool inMenus = engine.pulldownMode || engine.altMode || engine.barMode;
      if (event.character == kKeyEsc && inMenus) {
        clearEvent();
        CloseAll();
        return {};
      }
      if (event.character == kKeyEnter) {
        if (engine.pulldownMode) {
          const MenuChoice choice{engine.currentMenu, engine.currentEntry};
          clearEvent();
          CloseAll();
          return choice;
        }
        if (engine.altMode || engine.barMode) MakeDown(event);
      }

      // Letters: an entry's hotkey in a pull-down, a menu's hotkey on the bar.
      if (inMenus) {
        // Hotkeys compare with 'a'..'z' folded and nothing else.
        const uint8_t letter = event.character != 0 ? UpperAscii(event.character)
                                                    : static_cast<uint8_t>(AltKeyLetter(event.scanCode));
        if (letter != 0) {
          if (engine.pulldownMode) {
            const Menu& menu = MenuAt(engine.currentMenu);
            for (int i = 1; i <= menu.entryCount; ++i) {
              const MenuEntry& entry = menu.Entry(i);
              if (entry.IsSeparator() || UpperAscii(static_cast<uint8_t>(entry.hotkey)) != letter) continue;
              CloseAll();
              return {engine.currentMenu, i};
            }
          } else {
            for (int m = 1; m <= engine.menuCount; ++m) {
              if (UpperAscii(static_cast<uint8_t>(MenuAt(m).hotkey)) != letter) continue;
              engine.currentMenu = m;
              HideMouse();
              OpenPulldown(m);
              ShowMouse();
              engine.hotkeyFound = true;
              engine.stayInMenu = true;
              break;  // hotkeys are distinct; a second match would open a second window
            }
            if (!engine.hotkeyFound) {
              CloseAll();
              if (!engine.keyDuringAlt) {
                MenuBeep();
                clearEvent();
              }
              return {};
            }
          }
        }
      }

      // Cursor keys, in every state with their own conditions.
      if (event.character == ' ' && engine.currentMenu != 0) MakeDown(event);
      if (engine.currentMenu != 0 && IsExtendedKey(event, kScanRight)) StepMenu(+1);
      else if (engine.currentMenu != 0 && IsExtendedKey(event, kScanLeft)) StepMenu(-1);
      else if (IsExtendedKey(event, kScanDown)) {
        if (engine.pulldownMode) {
          engine.stayInMenu = true;
          MoveHighlight(NextEntry(MenuAt(engine.currentMenu), engine.currentEntry));
        } else if (engine.currentMenu != 0) {
          engine.stayInMenu = true;
          HideMouse();
          OpenPulldown(engine.currentMenu);
          ShowMouse();
        }
      } else if (IsExtendedKey(event, kScanUp) && engine.pulldownMode) {
        engine.stayInMenu = true;
        MoveHighlight(PreviousEntry(MenuAt(engine.currentMenu), engine.currentEntry));
      } else if (IsExtendedKey(event, kScanHome) && engine.pulldownMode && engine.currentEntry != 1) {
        MoveHighlight(1);
      } else if (IsExtendedKey(event, kScanEnd) && engine.pulldownMode &&
                 engine.currentEntry != MenuAt(engine.currentMenu).entryCount) {
        MoveHighlight(MenuAt(engine.currentMenu).entryCount);
      }

      // Only a press on the bar starts the menus from idle.
      if (event.buttonDown[action]) {
        engine.mouseTracking = true;
        if (!engine.pulldownMode && !engine.barMode && !engine.altMode && event.y != 0) return {};
        engine.stayInMenu = true;
      }
      if (!engine.stayInMenu) return {};
    }

    // While the button is held, keys are ignored and the highlight follows the mouse.
    if (engine.mouseTracking) {
      if (event.buttonReleased[action]) {
        if (event.y != 0 && !engine.pulldownMode && !engine.barMode) {
          // Alt was held while the button went down elsewhere: the bar drops its hotkeys.
          clearEvent();
          CloseAll();
          return {};
        }
        engine.mouseTracking = false;
        if (event.y != 0) {
          int entry = 0;
          if (EntryAt(event.x, event.y, entry) == kEntryHit && entry != 0) {
            const MenuChoice choice{engine.currentMenu, entry};
            CloseAll();
            return choice;
          }
          CloseAll();
          clearEvent();
          return {};
        }
        const int m = MenuAtColumn(event.x);
        if (m == 0) {
          CloseAll();
          clearEvent();
          return {};
        }
        if (m != engine.currentMenu) SwitchPulldown(m);
      } else if (event.buttonDown[action]) {
        if (event.y != 0) {
          int entry = 0;
          if (engine.pulldownMode && EntryAt(event.x, event.y, entry) == kEntryHit && entry != 0 &&
              entry != engine.currentEntry)
            MoveHighlight(entry);
        } else {
          const int m = MenuAtColumn(event.x);
          if (m != 0 && (m != engine.currentMenu || !engine.pulldownMode)) SwitchPulldown(m);
        }
      }
    }
    if (!engine.stayInMenu) return {};
  }
}

void ResetMenuEngine() { engine = MenuEngineState{}; }
namespace {
const StateReset menuEngineReset(StateFloor::kScreen, ResetMenuEngine);
}  // namespace

}  // namespace qor
