#pragma once
// The contents of the menu bar: "Datei" and "Setup" with their entries,
// hotkeys and hints. The main loop knows each command by its MenuChoice.
#include "screen/MenuEngine.h"

namespace qor {

// Choices as MenuSelect returns them (separators are counted).
inline constexpr MenuChoice kChoiceProgramInfo{1, 1};
inline constexpr MenuChoice kChoiceLoad{1, 3};
inline constexpr MenuChoice kChoiceEnd{1, 5};
inline constexpr MenuChoice kChoiceChangeColours{2, 1};
inline constexpr MenuChoice kChoiceSaveColours{2, 2};
inline constexpr MenuChoice kChoiceConfiguration{2, 4};

// Fills and lays out the table; done once, before the screen is built.
void BuildMenuDefinitions();
// The table to hand to DefineMenus; built on first use.
MenuTable& MainMenus();

void ResetMenuDefinitions();

}  // namespace qor
