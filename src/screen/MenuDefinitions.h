#pragma once
// The contents of the menu bar: "Datei" and "Setup" with their entries,
// hotkeys, hints and the command each entry carries.
#include "screen/MenuEngine.h"

namespace qor {

// What a menu entry does; the shell runs it (shell/MenuDispatch).
enum class MenuCommand : uint8_t {
  kNone,  // a separator, or no entry chosen
  kProgramInfo,
  kLoadText,
  kEnd,
  kChangeColours,
  kSaveColours,
  kConfiguration,
};

// Fills and lays out the table; done once, before the screen is built.
void BuildMenuDefinitions();
// The table to hand to DefineMenus; built on first use.
MenuTable& MainMenus();
// The command of the entry that MenuSelect chose.
MenuCommand CommandOf(MenuChoice choice);

void ResetMenuDefinitions();

}  // namespace qor
