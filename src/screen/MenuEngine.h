#pragma once
// The menu bar on row 0 with its pull-down menus, the hint line on row 24,
// and the popup list.
#include <cstdint>
#include <string>

#include "screen/Input.h"

namespace qor {

struct MenuChoice {
  int menu = 0;
  int entry = 0;  // separators counted
  bool operator==(const MenuChoice&) const = default;
};

struct MenuEngineState {
  bool menusDefined = false;
  bool menuBarActive = false;
  bool hintLineEnabled = false;
  bool hintWindowOpen = false;
  std::string statusText;  // at most 78 characters, code page 437
};
MenuEngineState& MenuEngine();

struct MenuTable;
void DefineMenus(MenuTable& table);
void OpenMenuBar();
void CloseMenuBar();
MenuChoice MenuSelect(InputEvent& event);

void ResetMenuEngine();

}  // namespace qor
