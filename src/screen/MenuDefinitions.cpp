/*
 * Holds the main menus as constant tables, checks them while compiling and copies them into one
 * shared, writable MenuTable on first use. MainMenus gives out that table, building it when
 * needed, and CommandOf goes through it to turn a choice of menu and entry into a command. A reset
 * empties the table, and the next call of either builds it again.
 */
#include "screen/MenuDefinitions.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "base/Cp437.h"
#include "base/ProgramState.h"

namespace qor {

namespace {

struct MenuDefinitionsState {
  MenuTable table;
  bool built = false;
};
MenuDefinitionsState definitions;

// The defaults describe a separator, so its text alone is enough to define one. hotkeyPosition
// counts bytes from 0: in "Programminfo" the i is at 8.
struct EntryDefinition {
  std::string_view text;       // code page 437; "-" for a separator
  const char* hint = nullptr;  // code page 437
  int hotkeyPosition = 0;
  char hotkey = kSeparatorHotkey;
  MenuCommand command = MenuCommand::kNone;
};
constexpr EntryDefinition kSeparator{"-"};

struct MenuDefinition {
  std::string_view title;
  char hotkey;
  int hotkeyPosition;
  std::span<const EntryDefinition> entries;
};

// These stay constants at namespace scope because the entries below, and later the built table,
// keep pointers into them instead of copies.
constexpr auto kTextChangeColours = Cp437("Farben ändern");
constexpr auto kHintProgramInfo = Cp437("Information über das Programm ausgeben");
constexpr auto kHintLoad = Cp437("Text Laden");
constexpr auto kHintEnd = Cp437("Beendet das Programm und kehrt zu DOS zurück");
constexpr auto kHintChangeColours = Cp437("Hier können Sie die Farben des Programmes ändern");
constexpr auto kHintSaveColours = Cp437("Speichert die aktellen Farbwerte ab");
constexpr auto kHintConfiguration = Cp437("Konfiguration");

constexpr EntryDefinition kFileEntries[] = {
    {"Programminfo", kHintProgramInfo.c_str(), 8, 'i', MenuCommand::kProgramInfo},
    kSeparator,
    {"Laden", kHintLoad.c_str(), 0, 'L', MenuCommand::kLoadText},
    kSeparator,
    {"Ende", kHintEnd.c_str(), 0, 'E', MenuCommand::kEnd},
};
constexpr EntryDefinition kSetupEntries[] = {
    {kTextChangeColours.view(), kHintChangeColours.c_str(), 0, 'F', MenuCommand::kChangeColours},
    {"Farbwerte speichern", kHintSaveColours.c_str(), 10, 's', MenuCommand::kSaveColours},
    kSeparator,
    {"Allgemeines Setup", kHintConfiguration.c_str(), 0, 'A', MenuCommand::kConfiguration},
};
constexpr MenuDefinition kMenus[] = {
    {"Datei", 'D', 0, kFileEntries},
    {"Setup", 'S', 0, kSetupEntries},
};

// The range is tested before the text is indexed. The comparison is exact in case, so 's' at 10
// fits "Farbwerte speichern" but 'S' would not.
constexpr bool HotkeyOnItsLetter(std::string_view text, char hotkey, int position) {
  return position >= 0 && static_cast<size_t>(position) < text.size() && text[static_cast<size_t>(position)] == hotkey;
}

// What the menu engine relies on and a typing slip would break: at most 12
// entries to a menu and 7 menus, texts that fit their fields, each hotkey a
// letter of its own text and unique in its menu (in either case), a command
// and a hint for every entry but a separator, and each command on one entry.
constexpr bool MenusSound(std::span<const MenuDefinition> menus) {
  if (menus.size() >= static_cast<size_t>(kMaxMenus)) return false;  // an empty title ends the table
  // Indexed by the command's number, so numbers up to 7 fit. A larger one fails the check below
  // instead of writing past the array, and the array must then grow with the enum.
  bool commandSeen[8] = {};
  for (const MenuDefinition& m : menus) {
    if (m.entries.empty() || m.entries.size() > static_cast<size_t>(kMaxMenuEntries)) return false;
    // A title must be shorter than its field, which leaves a 0 byte at its end; an entry's text
    // may fill its field completely.
    if (m.title.size() >= static_cast<size_t>(kMenuTextSize) || !HotkeyOnItsLetter(m.title, m.hotkey, m.hotkeyPosition))
      return false;
    for (size_t i = 0; i < m.entries.size(); ++i) {
      const EntryDefinition& e = m.entries[i];
      const bool separator = e.hotkey == kSeparatorHotkey;
      if (separator) {
        if (e.command != MenuCommand::kNone || e.hint) return false;
        continue;
      }
      if (e.text.size() > static_cast<size_t>(kMenuTextSize) || !HotkeyOnItsLetter(e.text, e.hotkey, e.hotkeyPosition))
        return false;
      if (e.command == MenuCommand::kNone || !e.hint) return false;
      const auto c = static_cast<size_t>(e.command);
      if (c >= sizeof commandSeen || commandSeen[c]) return false;
      commandSeen[c] = true;
      // Comparing with the earlier entries covers each pair once. Separators are passed over
      // because they share one hotkey value and may occur several times.
      for (size_t j = 0; j < i; ++j)
        if (m.entries[j].hotkey != kSeparatorHotkey && UpperAscii(m.entries[j].hotkey) == UpperAscii(e.hotkey))
          return false;
    }
  }
  return true;
}
static_assert(MenusSound(kMenus), "a menu definition breaks a rule of the menu engine");

// The rest of the field is zeroed, but a text of exactly kMenuTextSize bytes gets no closing 0, so
// readers have to stop at the field's size.
void CopyText(char (&field)[kMenuTextSize], std::string_view text) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, text.data(), std::min(text.size(), sizeof field));
}

}  // namespace

void BuildMenuDefinitions() {
  MenuTable& table = definitions.table;
  // Starting from an empty table matters because entryCount is counted up below: without this a
  // second build would append the entries again. Menus behind the last definition stay empty.
  table = MenuTable{};
  for (size_t m = 0; m < std::size(kMenus); ++m) {
    const MenuDefinition& d = kMenus[m];
    Menu& menu = table.menus[m];
    CopyText(menu.titleText, d.title);
    menu.hotkey = d.hotkey;
    menu.hotkeyPosition = static_cast<uint16_t>(d.hotkeyPosition);
    for (const EntryDefinition& e : d.entries) {
      MenuEntry& entry = menu.entries[menu.entryCount++];
      CopyText(entry.entryText, e.text);
      entry.hotkey = e.hotkey;
      entry.hotkeyPosition = static_cast<uint16_t>(e.hotkeyPosition);
      entry.hint = e.hint;
      entry.command = static_cast<uint8_t>(e.command);
    }
  }
  // The layout comes last, once the titles and entries are all in place.
  LayoutMenus(table);
  definitions.built = true;
}

// Callers share this one table and can change it. Changes last until the next build or reset.
MenuTable& MainMenus() {
  if (!definitions.built) BuildMenuDefinitions();
  return definitions.table;
}

// Both numbers count from 1, and separators count as entries: menu 1, entry 3 is "Laden" and gives
// kLoadText. A number out of range gives kNone, and so does a separator, whose command is kNone.
MenuCommand CommandOf(MenuChoice choice) {
  const MenuTable& table = MainMenus();
  if (choice.menu < 1 || choice.menu > kMaxMenus) return MenuCommand::kNone;
  const Menu& menu = table.menus[choice.menu - 1];
  // This also catches the unused menus up to kMaxMenus, which have no entries.
  if (choice.entry < 1 || choice.entry > menu.entryCount) return MenuCommand::kNone;
  return static_cast<MenuCommand>(menu.Entry(choice.entry).command);
}

// Clears built together with the table; otherwise MainMenus would go on handing out an empty one.
void ResetMenuDefinitions() { definitions = MenuDefinitionsState{}; }
namespace {
const StateReset menuDefinitionsReset(StateFloor::kScreen, ResetMenuDefinitions);
}  // namespace

}  // namespace qor
