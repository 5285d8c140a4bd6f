#include "shell/MenuDispatch.h"

#include "dialogs/ColourDialogs.h"
#include "screen/HelpScreens.h"
#include "screen/MenuDefinitions.h"
#include "settings/ColourScheme.h"
#include "shell/DialogCommands.h"
#include "shell/MainLoop.h"

namespace qor {

void RunMenuChoice(MenuChoice choice) {
  // Every command is named here; the compiler warns of one left out.
  switch (CommandOf(choice)) {
    case MenuCommand::kNone: break;
    case MenuCommand::kProgramInfo: ShowInfoBox(); break;
    case MenuCommand::kLoadText: LoadTextCommand(); break;
    // "Ende" ends at once, without the question that F10 asks.
    case MenuCommand::kEnd: ShutDown(); break;
    case MenuCommand::kChangeColours: ChangeColoursCommand(); break;
    case MenuCommand::kSaveColours: SaveColourFileCommand(); break;
    case MenuCommand::kConfiguration: ConfigurationCommand(); break;
  }
}

}  // namespace qor
