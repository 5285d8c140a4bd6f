#include "shell/MainLoop.h"

#include "dialogs/ColourScheme.h"
#include "dialogs/DriveTable.h"
#include "dialogs/Settings.h"
#include "pictures/CoverWindow.h"
#include "pictures/GraphicsCursor.h"
#include "pictures/PictureViewer.h"
#include "platform/Cp437.h"
#include "platform/DosInput.h"
#include "platform/FileService.h"
#include "platform/Machine.h"
#include "platform/WindowService.h"
#include "screen/HelpScreens.h"
#include "screen/MenuEngine.h"
#include "screen/MessageBoxes.h"
#include "screen/ScreenLayout.h"
#include "shell/Document.h"
#include "shell/LoadOnDemand.h"
#include "shell/Loader.h"
#include "shell/MenuDispatch.h"
#include "shell/Navigation.h"
#include "shell/PageViewer.h"
#include "shell/TextSearch.h"

namespace qor {

namespace {
MainState state;

constexpr auto kStatusText =
    Cp437("F1 : Hilfe   F10 : Ende   ESC : Verweis zurück   RETURN : Verweis aktivieren");
constexpr auto kFileNotFound = Cp437("Datei nicht gefunden");
constexpr auto kExitQuestion = Cp437("Wollen Sie das Programm beenden ?");

// A picture without hot areas is left by any key but F1 or by a release of
// either mouse button.
bool LeavesPlainPicture(const InputEvent& e) {
  if (e.character != 0) return true;
  if (e.scanCode != 0 && e.scanCode != kScanF1) return true;
  return e.buttonReleased[ActionButton()] || e.buttonReleased[BackButton()];
}

void PictureTurn() {
  if (!Picture().hotAreasLoaded) {
    do {
      ReadEventWithCursor(state.mainEvent);
    } while (!(state.mainEvent.happened && LeavesPlainPicture(state.mainEvent)));
    GoBack();
    // The turn ends here; the next one dispatches by the mode now shown.
  } else {
    ReadEventWithCursor(state.mainEvent);
    HandlePictureEvent();
  }
  if (state.exitRequested) {
    const bool inPicture = Picture().pictureActive;
    if (inPicture) LeaveGraphics();
    if (AskExitQuestion()) ShutDown();
    state.exitRequested = false;
    if (inPicture) ResumePicture();
  }
}

void TextTurn() {
  if (state.selectFirstLinkPending) {
    state.selectFirstLinkPending = false;
    SelectNextLink();
  }
  // While a load goes on, a poll that finds nothing returns at once, and
  // the turn reads the next slice instead.
  const bool loading = LoadInProgress();
  if (loading) PollWithoutPause();
  const MenuChoice choice = MenuSelect(state.mainEvent);
  UseWindow(Layout().textWindow);
  if (IsExtendedKey(state.mainEvent, kScanF10)) state.exitRequested = true;
  if (state.exitRequested) {
    if (AskExitQuestion()) ShutDown();
    state.exitRequested = false;
  }
  if (choice == MenuChoice{0, 0})
    HandleTextEvent();
  else
    RunMenuChoice(choice);
  if (loading && !state.mainEvent.happened) LoadMore();
}

}  // namespace

MainState& Main() { return state; }

void InitMainState() {
  state.exitRequested = false;
  ResetSettings();
  state.selectFirstLinkPending = false;
  state.fromMouseBar = false;
  MenuEngine().statusText.assign(kStatusText.view());
  MenuEngine().hintLineEnabled = true;
  InitInput(nullptr);
  InstallHelpScreens();  // the help screens become the hook of the F1 key
  Loader().textFileName.clear();
  Loader().indexFileName.clear();
  ResetTextSearch();
  InitNavigation();
}

// Opens the wait box, loads the first page of textFileName and closes the
// box again; the rest of the text follows in the main loop's idle turns.
void LoadWithWaitBox() {
  const Window box = OpenWaitBox();
  Loader().indexFileName = IndexFileNameFor(Loader().textFileName);
  LoadFirstPage();
  state.selectFirstLinkPending = true;
  CloseWaitBox(box);
  RedrawPage();
}

void StartupLoad(const std::vector<std::string>& arguments) {
  if (arguments.size() == 1) {
    std::string name = arguments[0];
    if (name.find('.') == std::string::npos) name += ".TXT";
    if (name.size() >= kFileNameSize) name.resize(kFileNameSize - 1);
    Loader().textFileName = name;
    if (!name.empty() && FileExists(name)) {
      LoadWithWaitBox();
      return;
    }
    MessageBox(kFileNotFound.view());
  }
  std::string found;
  if (FindFirstFile("*.ZXT", found)) {
    Loader().textFileName = found;
    LoadWithWaitBox();
  } else {
    NewEmptyDocument();
  }
}

bool AskExitQuestion() { return AskQuestion(12, 8, kExitQuestion.view()) == 1; }

void ShutDown() {
  TearDownScreen();
  HideMouse();
  CloseCoverWindow();
  CursorOn();
  ExitProgram(0);
}

int MainLoop(const std::vector<std::string>& arguments) {
  OpenCoverWindow();
  state.colourFileName = "QOR.COL";
  state.settingsFileName = "QOR.SET";
  InitMainState();
  ScanDrives();
  SetDefaultColours();
  BuildScreen();
  CheckMemory();
  StartupLoad(arguments);
  for (;;) {
    if (Picture().pictureActive)
      PictureTurn();
    else
      TextTurn();
  }
}

void ResetMainState() { state = MainState{}; }

}  // namespace qor
