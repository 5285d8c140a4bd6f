#include "shell/MenuDispatch.h"

#include "dialogs/ColourDialogs.h"
#include "screen/HelpScreens.h"
#include "screen/MenuDefinitions.h"
#include "settings/ColourScheme.h"
#include "shell/DialogCommands.h"
#include "shell/MainLoop.h"

namespace qor {

void RunMenuChoice(MenuChoice choice) {
  if (choice == kChoiceProgramInfo) {
    ShowInfoBox();
  } else if (choice == kChoiceLoad) {
    LoadTextCommand();
  } else if (choice == kChoiceEnd) {
    // "Ende" ends at once, without the question that F10 asks.
    ShutDown();
  } else if (choice == kChoiceChangeColours) {
    ChangeColoursCommand();
  } else if (choice == kChoiceSaveColours) {
    SaveColourFileCommand();
  } else if (choice == kChoiceConfiguration) {
    ConfigurationCommand();
  }
  // Any other choice does nothing.
}

}  // namespace qor
