/*
 * Runs a dialog for each of three commands and then redraws what its outcome has changed. Loading
 * gives up nothing until the chosen file has proved readable; then levels, picture and document
 * are replaced in that order. A picture is left for the file selector and resumed when the text is
 * not loaded.
 */
#include "shell/DialogCommands.h"

#include <string>

#include "base/Cp437.h"
#include "dialogs/ColourDialogs.h"
#include "dialogs/ConfigurationDialog.h"
#include "dialogs/FileSelector.h"
#include "document/Document.h"
#include "document/Loader.h"
#include "pictures/PictureViewer.h"
#include "settings/ColourScheme.h"
#include "shell/DocumentLoading.h"
#include "shell/MainLoop.h"
#include "shell/Navigation.h"
#include "shell/PageViewer.h"

namespace qor {

namespace {
constexpr auto kLoadTitle = Cp437(" Laden ");
constexpr auto kLoadMask = Cp437("*.?XT");
constexpr size_t kLoadResultSize = 256;
}  // namespace

void ChangeColoursCommand() {
  EditColourScheme();
  CheckMemory();
  SetSelectedLinkPaint(TheColourScheme().selectedLinkAttribute);
  ShowLevelIndicator();
  RedrawPage();
}

void ConfigurationCommand() {
  if (ConfigurationDialog() != ConfigurationOutcome::kScreenRebuilt) return;
  ShowLevelIndicator();
  RedrawPage();
}

void LoadTextCommand() {
  LeaveGraphics();
  std::string result;
  if (FileSelector({std::string(kLoadMask.view())}, kLoadTitle.view(), result, kLoadResultSize) ==
      SelectorResult::kCancelled) {
    if (ThePictureState().pictureActive) ResumePicture();
    return;
  }
  // A text that cannot be read leaves the levels and the page as they are.
  if (!DocumentReadable(result)) {
    // The message has brought the picture back already.
    if (ThePictureState().pictureActive && !GraphicsOnScreen()) ResumePicture();
    return;
  }
  ClearLevels();
  if (ThePictureState().pictureActive) {
    // The header is saved while the picture is still there to take it from.
    SavePictureHeader();
    DiscardPicture();
  }
  ShowLevelIndicator();
  // OpenDocument takes the file name from the loader's state, so it is set first.
  SetTextFile(result);
  OpenDocument(PageRedraw::kAfterLoading);
  // Only sets a flag; the main loop selects the link at its next text turn.
  RequestFirstLinkSelection();
}

}  // namespace qor
