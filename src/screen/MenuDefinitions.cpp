/*
 * Fills a table of two menus with fixed texts, hotkeys and hints and has LayoutMenus work out
 * their columns and widths. MainMenus builds the table on first use and then hands out the same
 * one until ResetMenuDefinitions empties it. The order in which entries and separators are added
 * here fixes the numbers in the kChoice constants, so the two have to change together.
 */
#include "screen/MenuDefinitions.h"
#include "base/ProgramState.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace qor {

namespace {

struct MenuDefinitionsState {
  MenuTable table;
  bool built = false;
};
MenuDefinitionsState definitions;

constexpr auto kHintProgramInfo = Cp437("Information über das Programm ausgeben");
constexpr auto kHintLoad = Cp437("Text Laden");
constexpr auto kHintEnd = Cp437("Beendet das Programm und kehrt zu DOS zurück");
constexpr auto kHintChangeColours = Cp437("Hier können Sie die Farben des Programmes ändern");
constexpr auto kHintSaveColours = Cp437("Speichert die aktellen Farbwerte ab");
constexpr auto kHintConfiguration = Cp437("Konfiguration");

// A longer text is cut, and one that fills the field has no final zero, so readers must stop at
// kMenuTextSize.
void CopyText(char (&field)[kMenuTextSize], std::string_view text) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, text.data(), std::min(text.size(), sizeof field));
}

void SetMenuTitle(Menu& menu, std::string_view title, char hotkey, int hotkeyPosition) {
  CopyText(menu.titleText, title);
  menu.hotkey = hotkey;
  menu.hotkeyPosition = static_cast<uint16_t>(hotkeyPosition);
}

// hotkeyPosition counts from 0 within the text: the 'i' of "Programminfo" is at 8. The hint is
// kept as a pointer, so its text has to outlive the table.
void AddEntry(Menu& menu, std::string_view text, char hotkey, int hotkeyPosition, const char* hint) {
  MenuEntry& entry = menu.entries[menu.entryCount++];
  CopyText(entry.entryText, text);
  entry.hotkey = hotkey;
  entry.hotkeyPosition = static_cast<uint16_t>(hotkeyPosition);
  entry.hint = hint;
}

void AddSeparator(Menu& menu) { AddEntry(menu, "-", kSeparatorHotkey, 0, nullptr); }

}  // namespace

void BuildMenuDefinitions() {
  MenuTable& table = definitions.table;
  // AddEntry appends, so a second build has to start from an empty table or the entries would
  // double.
  table = MenuTable{};

  Menu& file = table.menus[0];
  SetMenuTitle(file, "Datei", 'D', 0);
  AddEntry(file, "Programminfo", 'i', 8, kHintProgramInfo.c_str());
  AddSeparator(file);
  AddEntry(file, "Laden", 'L', 0, kHintLoad.c_str());
  AddSeparator(file);
  AddEntry(file, "Ende", 'E', 0, kHintEnd.c_str());

  Menu& setup = table.menus[1];
  SetMenuTitle(setup, "Setup", 'S', 0);
  AddEntry(setup, Cp437("Farben ändern"), 'F', 0, kHintChangeColours.c_str());
  AddEntry(setup, "Farbwerte speichern", 's', 10, kHintSaveColours.c_str());
  AddSeparator(setup);
  AddEntry(setup, "Allgemeines Setup", 'A', 0, kHintConfiguration.c_str());

  // Comes last, as a pull-down's width depends on its longest entry.
  LayoutMenus(table);
  definitions.built = true;
}

MenuTable& MainMenus() {
  if (!definitions.built) BuildMenuDefinitions();
  return definitions.table;
}

void ResetMenuDefinitions() { definitions = MenuDefinitionsState{}; }
namespace {
const StateReset menuDefinitionsReset(StateFloor::kScreen, ResetMenuDefinitions);
}  // namespace

}  // namespace qor
