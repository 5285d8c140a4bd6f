#pragma once
// The commands of the menu bar, by the MenuChoice that MenuSelect returns.
#include "screen/MenuEngine.h"

namespace qor {

void RunMenuChoice(MenuChoice choice);

}  // namespace qor
