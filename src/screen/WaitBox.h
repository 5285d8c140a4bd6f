#pragma once
// The wait box of a load ("Datei wird geladen.", "Bitte warten."): shown
// while a text is opened and while the rest of a document is read at once.
#include "platform/machine/WindowService.h"

namespace qor {

// The box (columns 22-57, rows 9-15, yellow on red), and taking it off again.
Window OpenWaitBox();
void CloseWaitBox(Window box);

// Makes the box the one shown around a load completed on demand
// (LoadOnDemand.h), in front of whatever window was in use.
void InstallLoadWaitBox();

}  // namespace qor
