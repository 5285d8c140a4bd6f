#pragma once
// The menu bar on row 0 with its pull-down menus, the hint line on row 24,
// and the popup list.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine/WindowService.h"
#include "screen/Input.h"

namespace qor {

inline constexpr int kMaxMenus = 7;
inline constexpr int kMaxMenuEntries = 12;
inline constexpr int kMenuTextSize = 23;
inline constexpr int kStatusTextSize = 78;
inline constexpr char kSeparatorHotkey = '-';

struct MenuEntry {
  char entryText[kMenuTextSize] = {};  // 0-terminated when shorter; zeros show as blanks
  char hotkey = 0;                     // '-' marks a separator
  uint16_t hotkeyPosition = 0;         // 0-based position of the hotkey letter in entryText
  const char* hint = nullptr;          // code page 437, 0-terminated; null for none
  uint8_t command = 0;                 // what choosing it does, for the table's owner; 0: nothing
  bool IsSeparator() const { return hotkey == kSeparatorHotkey; }
};

struct Menu {
  uint16_t titleColumn = 0;     // 1-based bar column of the title's leading blank
  uint16_t pulldownColumn = 0;  // screen column of the pull-down's left frame
  uint16_t pulldownWidth = 0;   // the pull-down spans pulldownColumn .. + pulldownWidth
  uint16_t entryCount = 0;      // separators included, 1..12
  char titleText[kMenuTextSize] = {};
  uint16_t titleSize = 0;  // length of titleText + 1
  char hotkey = 0;
  uint16_t hotkeyPosition = 0;
  MenuEntry entries[kMaxMenuEntries];  // entry i (1-based) is entries[i - 1]
  MenuEntry& Entry(int i) { return entries[i - 1]; }
  const MenuEntry& Entry(int i) const { return entries[i - 1]; }
};

// The first menu with an empty title ends the table.
struct MenuTable {
  Menu menus[kMaxMenus];
};

struct MenuChoice {
  int menu = 0;
  int entry = 0;  // separators counted
  bool operator==(const MenuChoice&) const = default;
};

// Where one call of MenuSelect stands. A call starts idle and, once it has
// left idle, stays in the menus until it returns.
enum class MenuMode : uint8_t {
  kIdle,              // the menus show nothing; events go back to the caller
  kAltHeld,           // Alt is held, the titles show their hotkeys
  kTitleHighlighted,  // a title is highlighted, no pull-down
  kPulldownOpen,      // a pull-down is open
};

struct MenuEngineState {
  bool menusDefined = false;
  bool menuBarActive = false;
  bool hintLineEnabled = false;
  std::string statusText;  // at most 78 characters, code page 437

  MenuTable* table = nullptr;
  int menuCount = 0;
  Window barWindow = kNoWindow;
  Window hintWindow = kNoWindow;
  Window pulldownWindow = kNoWindow;

  // One call of MenuSelect.
  MenuMode mode = MenuMode::kIdle;
  int currentMenu = 0;
  int currentEntry = 0;
  bool mouseTracking = false;  // the action button went down and is not yet released
};
const MenuEngineState& TheMenuEngineState();
// The text the hint line shows while no menu entry is highlighted (code page 437).
void SetStatusText(std::string_view text);
void EnableHintLine(bool enabled);
// False while the screen is built with the title line instead of the menu bar.
void SetMenuBarActive(bool active);
// The menu the bar treats as current (0: none).
void SetCurrentMenu(int menu);

// Length of a text field that is 0-terminated when shorter than its size.
int MenuTextLength(const char* text, int size = kMenuTextSize);

void DefineMenus(MenuTable& table);
void LayoutMenus(MenuTable& table);
void OpenMenuBar();
void CloseMenuBar();
// Reads events until one is not for the menus, which comes back in event with
// the choice {0, 0}, or until an entry is chosen or the menus are left.
MenuChoice MenuSelect(InputEvent& event);
// The hint line's window while it is open and enabled, else kNoWindow.
Window ActiveHintWindow();

enum class TitleLook : uint8_t { kPlain, kHighlighted };
enum class TitleHotkey : uint8_t { kHidden, kShown };
void DrawMenuTitle(int menu, TitleLook look, TitleHotkey hotkey);
void DrawMenuBar();
void OpenPulldown(int menu);
void DrawMenuEntry(int menu, int entry, bool highlighted);
void ClosePulldown();
// The status text on the hint line again, after a hint was shown there.
void ShowStatusText();

// One entry row in the current window, inner width w: the highlight covers
// columns 2..w-2; the hint of a highlighted entry goes to hintWindow when
// there is one. Shared by the pull-downs and the popup list.
void DrawEntryRow(const MenuEntry& entry, int row, int w, bool highlighted, Window hintWindow);

// Hit tests on screen cells (0-based).
int MenuAtColumn(int x);
enum EntryHit : int { kEntryHit = 0, kEntryMargin = 1, kEntrySeparator = 2, kEntryOutside = 3 };
EntryHit EntryAt(int x, int y, int& entry);

void MenuBeep();

void ResetMenuEngine();

}  // namespace qor
