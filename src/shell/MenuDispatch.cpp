#include "shell/MenuDispatch.h"

#include "dialogs/ColourScheme.h"
#include "screen/HelpScreens.h"
#include "screen/MenuDefinitions.h"
#include "shell/MainLoop.h"

namespace qor {

void RunMenuChoice(MenuChoice choice) {
  if (choice == kChoiceProgramInfo) {
    ShowInfoBox();
  } else if (choice == kChoiceLoad) {
    // The file selector is not built yet; the entry does nothing until it is.
  } else if (choice == kChoiceEnd) {
    // "Ende" ends at once, without the question that F10 asks.
    ShutDown();
  } else if (choice == kChoiceChangeColours) {
    // The colour dialogs are not built yet; the entry does nothing until they are.
  } else if (choice == kChoiceSaveColours) {
    SaveColourFile();
  } else if (choice == kChoiceConfiguration) {
    // The configuration dialog is not built yet; the entry does nothing until it is.
  }
  // Any other choice does nothing.
}

}  // namespace qor
