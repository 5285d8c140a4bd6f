/*
 * Runs a menu bar with pull-downs by keyboard and mouse. MenuSelect reads events in a loop and
 * passes them to HandleKeys, or to TrackMouse from the press of the action button to its release;
 * a value from either ends the call, and an empty MenuChoice means that nothing was chosen.
 * engine.mode decides which keys count, and the drawing functions take their windows from the same
 * shared engine state. Menus and entries are numbered from 1, with 0 for none. LayoutMenus and
 * DefineMenus have to run before OpenMenuBar, and that before MenuSelect opens a pull-down.
 */
#include "screen/MenuEngine.h"

#include <algorithm>
#include <optional>

#include "base/ProgramState.h"
#include "platform/Machine.h"
#include "screen/BoxWindow.h"
#include "settings/ColourScheme.h"

namespace qor {

namespace {

MenuEngineState engine;

constexpr uint8_t kAltBit = 0x08;
// DrawEntryRow takes w - 3 of these characters, so the line is long enough for a pulldownWidth of
// up to 28.
constexpr auto kSeparatorLine = Cp437("─────────────────────────");
static_assert(kSeparatorLine.size == 25);

// The table is borrowed from the caller of DefineMenus and has to outlive its use here.
Menu& MenuAt(int m) { return engine.table->menus[m - 1]; }

// Leaves the hint window current, so whoever writes elsewhere next has to select a window first.
void WriteStatusText() {
  if (engine.hintWindow == kNoWindow) return;
  UseWindow(engine.hintWindow);
  GotoXY(2, 1);
  ClrEol();
  WriteString(engine.statusText, kStatusTextSize);
}

void CloseAll() {
  HideMouse();
  if (engine.mode == MenuMode::kPulldownOpen) ClosePulldown();
  DrawMenuBar();
  ShowMouse();
}

void DrawAllTitlesWithHotkeys() {
  HideMouse();
  for (int m = 1; m <= engine.menuCount; ++m) DrawMenuTitle(m, TitleLook::kPlain, TitleHotkey::kShown);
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

// Wraps from the last entry to the first and steps over one separator: with separators at 2 and 4
// of five entries, 1 leads to 3 and 5 to 1. Two separators in a row would not be skipped.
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
  HideMouse();
  const bool pulldown = engine.mode == MenuMode::kPulldownOpen;
  if (pulldown) ClosePulldown();
  // The titles' hotkeys work while no pull-down is open; in an open one the letters belong to its
  // entries. The titles are marked accordingly.
  const TitleHotkey hotkey = pulldown ? TitleHotkey::kHidden : TitleHotkey::kShown;
  DrawMenuTitle(engine.currentMenu, TitleLook::kPlain, hotkey);
  int m = engine.currentMenu + direction;
  // With two menus, Right from 2 gives 3 and so 1, Left from 1 gives 0 and so 2.
  if (m > engine.menuCount) m = 1;
  if (m < 1) m = engine.menuCount;
  engine.currentMenu = m;
  DrawMenuTitle(m, TitleLook::kHighlighted, hotkey);
  if (pulldown) OpenPulldown(m);
  ShowMouse();
}

// Works without a current title too. The old title's highlight goes because OpenPulldown redraws
// the whole bar.
void SwitchPulldown(int m) {
  HideMouse();
  if (engine.pulldownWindow != kNoWindow) ClosePulldown();
  engine.currentMenu = m;
  OpenPulldown(m);
  ShowMouse();
}

void ClearPerCallState() {
  engine.mode = MenuMode::kIdle;
  engine.currentMenu = engine.currentEntry = 0;
  engine.mouseTracking = false;
}

void OpenCurrentPulldown() {
  HideMouse();
  OpenPulldown(engine.currentMenu);
  ShowMouse();
}

// A value ends the call of MenuSelect with that choice.
using Outcome = std::optional<MenuChoice>;

// Leaves the menus, the event consumed.
Outcome LeaveMenus(InputEvent& event) {
  event = InputEvent{};
  CloseAll();
  return MenuChoice{};
}

// The letter an event stands for as a hotkey: 'a'..'z' folded and nothing else.
uint8_t HotkeyLetter(const InputEvent& event) {
  // An Alt key arrives with character 0 and its letter in the scan code, so D and Alt+D both give
  // 'D'. The result is 0 for a cursor key, which lets the callers go on to their cursor handling.
  return event.character != 0 ? UpperAscii(event.character) : static_cast<uint8_t>(AltKeyLetter(event.scanCode));
}

// Alt held shows the hotkeys; its release highlights the first title. An open
// pull-down pays no attention to Alt.
void FollowAltKey(const InputEvent& event) {
  const bool altDown = event.shiftState & kAltBit;
  if (altDown && (engine.mode == MenuMode::kIdle || engine.mode == MenuMode::kTitleHighlighted)) {
    DrawAllTitlesWithHotkeys();
    engine.mode = MenuMode::kAltHeld;
  } else if (!altDown && engine.mode == MenuMode::kAltHeld) {
    // Drawn plain first, because Right or Left may have highlighted another title while Alt was
    // down.
    DrawAllTitlesWithHotkeys();
    HideMouse();
    DrawMenuTitle(1, TitleLook::kHighlighted, TitleHotkey::kShown);
    ShowMouse();
    engine.mode = MenuMode::kTitleHighlighted;
    engine.currentMenu = 1;
  }
}

// The cursor keys in an open pull-down; Space stands for Down.
void PulldownCursorKeys(InputEvent& event) {
  if (event.character == ' ') MakeDown(event);
  const Menu& menu = MenuAt(engine.currentMenu);
  if (IsExtendedKey(event, kScanRight))
    StepMenu(+1);
  else if (IsExtendedKey(event, kScanLeft))
    StepMenu(-1);
  else if (IsExtendedKey(event, kScanDown))
    MoveHighlight(NextEntry(menu, engine.currentEntry));
  else if (IsExtendedKey(event, kScanUp))
    MoveHighlight(PreviousEntry(menu, engine.currentEntry));
  else if (IsExtendedKey(event, kScanHome) && engine.currentEntry != 1)
    MoveHighlight(1);
  else if (IsExtendedKey(event, kScanEnd) && engine.currentEntry != menu.entryCount)
    MoveHighlight(menu.entryCount);
}

// Alt held or a title highlighted: Enter and Down open the current title's
// pull-down, a menu's hotkey opens that one, any other character leaves the
// menus, with a beep unless it was typed while Alt was held.
Outcome BarKeys(InputEvent& event, bool keyDuringAlt) {
  if (event.character == kKeyEsc) return LeaveMenus(event);
  if (event.character == kKeyEnter) MakeDown(event);
  // Esc and Enter have to be dealt with before this, as a character that matches no menu leaves
  // the menus.
  if (const uint8_t letter = HotkeyLetter(event)) {
    for (int m = 1; m <= engine.menuCount; ++m) {
      if (UpperAscii(static_cast<uint8_t>(MenuAt(m).hotkey)) != letter) continue;
      // Hotkeys are distinct; a second match would open a second window.
      engine.currentMenu = m;
      OpenCurrentPulldown();
      return std::nullopt;
    }
    CloseAll();
    // A character typed while Alt was held stays in the event for the caller. Alt with a letter
    // comes as an extended key, for which keyDuringAlt is false, so an unmatched one beeps and is
    // swallowed.
    if (!keyDuringAlt) {
      MenuBeep();
      event = InputEvent{};
    }
    return MenuChoice{};
  }
  // Alt held from idle has no current title yet.
  if (engine.currentMenu == 0) return std::nullopt;
  if (IsExtendedKey(event, kScanRight))
    StepMenu(+1);
  else if (IsExtendedKey(event, kScanLeft))
    StepMenu(-1);
  else if (IsExtendedKey(event, kScanDown))
    OpenCurrentPulldown();
  return std::nullopt;
}

// A pull-down open: Enter or an entry's hotkey chooses (the hotkey stays in
// the event), the cursor keys move.
Outcome PulldownKeys(InputEvent& event) {
  if (event.character == kKeyEsc) return LeaveMenus(event);
  if (event.character == kKeyEnter) {
    // This is a real entry as long as no menu begins or ends with a separator: opening starts at
    // 1, the cursor keys step over separators and the mouse highlights on kEntryHit alone.
    const MenuChoice choice{engine.currentMenu, engine.currentEntry};
    LeaveMenus(event);
    return choice;
  }
  if (const uint8_t letter = HotkeyLetter(event)) {
    const Menu& menu = MenuAt(engine.currentMenu);
    for (int i = 1; i <= menu.entryCount; ++i) {
      const MenuEntry& entry = menu.Entry(i);
      if (entry.IsSeparator() || UpperAscii(static_cast<uint8_t>(entry.hotkey)) != letter) continue;
      CloseAll();
      // Separators count in i, so 'L' in "Datei" gives {1, 3}, which is kChoiceLoad.
      return MenuChoice{engine.currentMenu, i};
    }
  }
  PulldownCursorKeys(event);
  return std::nullopt;
}

// The keys of one event, by the mode after Alt has been followed. Idle, the
// keys are the caller's.
Outcome HandleKeys(InputEvent& event) {
  // Taken before FollowAltKey, which leaves kAltHeld if Alt was let go in the same poll.
  const bool keyDuringAlt = event.character != 0 && engine.mode == MenuMode::kAltHeld;
  FollowAltKey(event);
  switch (engine.mode) {
    case MenuMode::kIdle: return std::nullopt;
    case MenuMode::kAltHeld:
    case MenuMode::kTitleHighlighted: return BarKeys(event, keyDuringAlt);
    case MenuMode::kPulldownOpen: return PulldownKeys(event);
  }
  return std::nullopt;
}

// While the action button is held, keys are ignored and the pull-down and its
// highlight follow the mouse; the release chooses the entry under it, opens
// the title under it or leaves the menus.
Outcome TrackMouse(InputEvent& event, uint8_t action) {
  const bool onBar = event.y == 0;
  const bool pulldown = engine.mode == MenuMode::kPulldownOpen;
  if (event.buttonReleased[action]) {
    // Idle, the press was on the bar beside the titles; with Alt held, it was elsewhere.
    if (!onBar && (engine.mode == MenuMode::kIdle || engine.mode == MenuMode::kAltHeld)) return LeaveMenus(event);
    engine.mouseTracking = false;
    if (!onBar) {
      int entry = 0;
      if (EntryAt(event.x, event.y, entry) == kEntryHit && entry != 0) {
        const MenuChoice choice{engine.currentMenu, entry};
        CloseAll();
        return choice;
      }
      return LeaveMenus(event);
    }
    const int m = MenuAtColumn(event.x);
    if (m == 0) return LeaveMenus(event);
    // Released on the title whose pull-down is open, the pull-down stays open and the keys take
    // over, as tracking has ended.
    if (m != engine.currentMenu) SwitchPulldown(m);
  } else if (event.buttonDown[action]) {
    if (!onBar) {
      int entry = 0;
      // The button is reported down at each poll, so the comparison with currentEntry spares
      // redrawing an unchanged highlight.
      if (pulldown && EntryAt(event.x, event.y, entry) == kEntryHit && entry != 0 && entry != engine.currentEntry)
        MoveHighlight(entry);
    } else {
      const int m = MenuAtColumn(event.x);
      // A title highlighted by the keyboard is already the current menu but has no pull-down yet;
      // the second condition opens it.
      if (m != 0 && (m != engine.currentMenu || !pulldown)) SwitchPulldown(m);
    }
  }
  return std::nullopt;
}

}  // namespace

const MenuEngineState& TheMenuEngineState() { return engine; }

// Just stores the text; it appears with the next ShowStatusText or when the bar is opened.
void SetStatusText(std::string_view text) { engine.statusText.assign(text); }
void EnableHintLine(bool enabled) { engine.hintLineEnabled = enabled; }
void SetMenuBarActive(bool active) { engine.menuBarActive = active; }
void SetCurrentMenu(int menu) { engine.currentMenu = menu; }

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
      // The 2 makes room for the blanks around a title: "Datei" in column 2 has five letters, so
      // "Setup" gets column 2 + 5 + 2 = 9 and its pull-down column 7.
      menu.titleColumn = static_cast<uint16_t>(before.titleColumn + MenuTextLength(before.titleText) + 2);
      menu.pulldownColumn = static_cast<uint16_t>(menu.titleColumn - 2);
    }
    int longest = 0;
    for (int i = 1; i <= menu.entryCount && i <= kMaxMenuEntries; ++i)
      longest = std::max(longest, MenuTextLength(menu.Entry(i).entryText));
    // The 5 cells beyond the text are for frame, margins and the blanks beside it: "Farbwerte
    // speichern" has 19 letters, so that pull-down gets 24.
    menu.pulldownWidth = static_cast<uint16_t>(longest + 5);
    // The right edge is pulldownColumn + pulldownWidth and must not pass screen column 79: column
    // 60 with width 24 would end in 84, so the pull-down moves left to 55.
    if (menu.pulldownColumn + menu.pulldownWidth > 79)
      menu.pulldownColumn = static_cast<uint16_t>(79 - menu.pulldownWidth);
  }
}

// Leaves the bar or the hint window current, so the caller has to select its own window
// afterwards.
void OpenMenuBar() {
  if (!engine.menusDefined) {
    if (CurrentWindow() != kNoWindow) WriteString("Kein Menu aktiv");
    ExitProgramWithMessage("Kein Menu aktiv", 1);
  }
  HideMouse();
  engine.barWindow = OpenWindow(RowBox(0, Colour(MenuColour)));
  DrawMenuBar();
  if (engine.hintLineEnabled) {
    engine.hintWindow = OpenWindow(RowBox(24, Colour(MenuColour)));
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
  // From here on MenuSelect just reads events, and a second CloseMenuBar does nothing. DefineMenus
  // or SetMenuBarActive makes the bar active again.
  engine.menuBarActive = false;
  ShowMouse();
}

void DrawMenuTitle(int m, TitleLook look, TitleHotkey hotkey) {
  const Menu& menu = MenuAt(m);
  const bool highlighted = look == TitleLook::kHighlighted;
  UseWindow(engine.barWindow);
  UseColour(highlighted ? MenuBarColour : MenuColour);
  GotoXY(menu.titleColumn, 1);
  WriteString(" ");
  WriteString(std::string_view(menu.titleText, MenuTextLength(menu.titleText)));
  WriteString(" ");
  if (hotkey == TitleHotkey::kShown) {
    UseColour(highlighted ? MenuBarHotkeyColour : MenuHotkeyColour);
    // Writes the letter once more over the title; the 1 steps over the leading blank, so the 'D'
    // in title column 2 goes to column 3. Matching ignores case, but the letter shows as stored,
    // so its case has to fit the title.
    GotoXY(menu.titleColumn + menu.hotkeyPosition + 1, 1);
    WriteString(std::string_view(&menu.hotkey, 1));
  }
}

void DrawMenuBar() {
  for (int m = 1; m <= engine.menuCount; ++m) DrawMenuTitle(m, TitleLook::kPlain, TitleHotkey::kHidden);
  if (engine.hintWindow != kNoWindow) {
    UseWindow(engine.hintWindow);
    ClrEol();
  }
}

// Does not set currentMenu, which EntryAt and the key handling rely on, so the callers set it
// first. They also close an open pull-down before, as pulldownWindow holds one window.
void OpenPulldown(int m) {
  DrawMenuBar();
  DrawMenuTitle(m, TitleLook::kHighlighted, TitleHotkey::kHidden);
  const Menu& menu = MenuAt(m);
  // The frame takes the first and last row: five entries give screen rows 1 to 7 with the entries
  // in 2 to 6, which is why EntryAt takes y - 1 as the entry.
  engine.pulldownWindow = OpenWindow(FramedBox(menu.pulldownColumn, 1, menu.pulldownColumn + menu.pulldownWidth,
                                               menu.entryCount + 2, Colour(MenuColour), kMenuFrame));
  engine.currentEntry = 1;
  engine.mode = MenuMode::kPulldownOpen;
  for (int i = 1; i <= menu.entryCount; ++i) DrawMenuEntry(m, i, false);
  DrawMenuEntry(m, 1, true);
}

void DrawEntryRow(const MenuEntry& entry, int row, int w, bool highlighted, Window hintWindow) {
  const Window own = CurrentWindow();
  UseColour(highlighted ? MenuBarColour : MenuColour);
  // The highlight runs from column 2 to w - 2, a blank at either end and w - 5 cells of text
  // between: with w 24 the blanks are in 2 and 22 and the text fills 3 to 21.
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
    // Cleared after writing, to remove the rest of a longer hint; an entry without a hint leaves
    // the line blank.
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

// Puts the status text back in place of the entry's hint and may leave the hint window current.
// engine.mode stays unchanged, so a caller that goes on opens the next pull-down or ends
// MenuSelect.
void ClosePulldown() {
  if (engine.pulldownWindow != kNoWindow) CloseWindow(engine.pulldownWindow);
  ShowStatusText();
}

int MenuAtColumn(int x) {
  for (int m = 1; m <= engine.menuCount; ++m) {
    const Menu& menu = MenuAt(m);
    // titleColumn counts from 1 and the mouse cell from 0. " Datei " fills columns 2 to 8, which
    // are cells 1 to 7; titleColumn 2 and titleSize 6 give 1 <= x < 8.
    if (menu.titleColumn - 1 <= x && x < menu.titleColumn + menu.titleSize) return m;
  }
  return 0;
}

// entry is set on a separator too, so a caller has to look at the result as well as the number.
EntryHit EntryAt(int x, int y, int& entry) {
  entry = 0;
  if (engine.pulldownWindow == kNoWindow || engine.currentMenu == 0) return kEntryOutside;
  const Menu& menu = MenuAt(engine.currentMenu);
  const int i = y - 1;
  if (i < 1 || i > menu.entryCount) return kEntryOutside;
  const int x1 = menu.pulldownColumn;
  if (x <= x1 || x >= x1 + menu.pulldownWidth) return kEntryOutside;
  // With pulldownColumn 0 and width 17, cells 1 and 16 are margin and 2 to 15 hit the entry.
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
  for (;;) {
    ReadEvent(event);
    const uint8_t action = ActionButton();
    if (!engine.mouseTracking) {
      if (const Outcome outcome = HandleKeys(event)) return *outcome;
      if (event.buttonDown[action]) {
        engine.mouseTracking = true;
        // Only a press on the bar starts the menus from idle.
        if (engine.mode == MenuMode::kIdle && event.y != 0) return {};
      }
      // Nothing has started, so the event goes back to the caller as read. An idle call thus takes
      // one poll, while an open menu keeps the loop running until it is left.
      if (engine.mode == MenuMode::kIdle && !engine.mouseTracking) return {};
    }
    // Not an else branch: the press that has just started the tracking is handled in the same
    // round and opens its pull-down at once.
    if (engine.mouseTracking) {
      if (const Outcome outcome = TrackMouse(event, action)) return *outcome;
    }
  }
}

void ResetMenuEngine() { engine = MenuEngineState{}; }
namespace {
const StateReset menuEngineReset(StateFloor::kScreen, ResetMenuEngine);
}  // namespace

}  // namespace qor
