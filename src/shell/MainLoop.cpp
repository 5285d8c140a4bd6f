#include "shell/MainLoop.h"

#include "base/Cp437.h"
#include "base/ProgramState.h"
#include "dialogs/DriveTable.h"
#include "document/Document.h"
#include "document/Loader.h"
#include "pictures/CoverWindow.h"
#include "pictures/GraphicsCursor.h"
#include "pictures/PictureViewer.h"
#include "platform/Machine.h"
#include "platform/machine/DosInput.h"
#include "platform/machine/FileService.h"
#include "platform/machine/WindowService.h"
#include "screen/BoxWindow.h"
#include "screen/HelpScreens.h"
#include "screen/LoadOnDemand.h"
#include "screen/MenuEngine.h"
#include "screen/MessageBoxes.h"
#include "screen/ScreenLayout.h"
#include "settings/ColourScheme.h"
#include "settings/Settings.h"
#include "shell/DocumentLoading.h"
#include "shell/MenuDispatch.h"
#include "shell/Navigation.h"
#include "shell/PageViewer.h"
#include "shell/TextSearch.h"

namespace qor {

namespace {
MainState state;

constexpr auto kStatusText = Cp437("F1 : Hilfe   F10 : Ende   ESC : Verweis zurück   RETURN : Verweis aktivieren");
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
  if (!ThePictureState().hotAreasLoaded) {
    do {
      ReadEventWithCursor(state.mainEvent);
    } while (!(state.mainEvent.happened && LeavesPlainPicture(state.mainEvent)));
    GoBack();
    // The turn ends here; the next one dispatches by the mode now shown.
  } else {
    ReadEventWithCursor(state.mainEvent);
    HandlePictureEvent(state.mainEvent);
  }
  if (state.exitRequested) {
    const bool inPicture = ThePictureState().pictureActive;
    if (inPicture) LeaveGraphics();
    if (AskExitQuestion()) ShutDown();
    CancelExitRequest();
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
  UseWindow(TheScreenLayout().textWindow);
  if (IsExtendedKey(state.mainEvent, kScanF10)) state.exitRequested = true;
  if (state.exitRequested) {
    if (AskExitQuestion()) ShutDown();
    CancelExitRequest();
  }
  if (choice == MenuChoice{0, 0})
    HandleTextEvent(state.mainEvent);
  else
    RunMenuChoice(choice);
  if (loading && !state.mainEvent.happened) LoadMore();
}

}  // namespace

const MainState& TheMainState() { return state; }

void RequestFirstLinkSelection() { state.selectFirstLinkPending = true; }
void RequestExit() { state.exitRequested = true; }
void CancelExitRequest() { state.exitRequested = false; }

void InitMainState() {
  state.exitRequested = false;
  ResetSettings();
  state.selectFirstLinkPending = false;
  SetStatusText(kStatusText.view());
  EnableHintLine(true);
  InitInput(nullptr);
  InstallHelpScreens();       // the help screens become the hook of the F1 key
  InstallPictureInterlude();  // messages and help in front of a picture
  ClearTextFile();
  ResetTextSearch();
  InitNavigation();
}

namespace {
// True when both names lead to the same host file: the search must not offer
// the text just refused, which would only bring the same message again.
bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::string hostA, hostB;
  return ResolveDosName(a, hostA) && ResolveDosName(b, hostB) && hostA == hostB;
}
}  // namespace

// Opens the wait box, loads the first page of textFileName and closes the
// box again; the rest of the text follows in the main loop's idle turns.
void LoadWithWaitBox() {
  const Window box = OpenWaitBox();
  LoadFirstPage();
  state.selectFirstLinkPending = true;
  CloseWaitBox(box);
  RedrawPage();
}

bool FindStartupText(const std::string& directory, std::string& name) {
  std::string found;
  if (!FindFirstFile(directory + "*.ZXT", found)) return false;
  // A cut name would open another file or none.
  if (directory.size() + found.size() >= kFileNameSize) return false;
  name = directory + found;
  return true;
}

void StartupLoad(const std::vector<std::string>& arguments) {
  // The search looks where the named file was looked for.
  std::string directory;
  std::string refused;  // the named text, when it could not be read
  if (arguments.size() == 1) {
    const std::string name = StartupTextName(arguments[0]);
    SetTextFile(name);
    const bool exists = !name.empty() && FileExists(name);
    // A text that exists but cannot be read is reported like a missing one
    // (DocumentReadable names it), and the search follows all the same.
    if (exists && DocumentReadable(name)) {
      LoadWithWaitBox();
      return;
    }
    if (!exists)
      MessageBox(kFileNotFound.view());
    else
      refused = name;
    directory = DirectoryPartOf(name);
  }
  std::string found;
  if (FindStartupText(directory, found) && !SameFile(found, refused)) {
    SetTextFile(found);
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
  InitMainState();
  ScanDrives();
  SetDefaultColours();
  BuildScreen();
  CheckMemory();
  StartupLoad(arguments);
  for (;;) {
    if (ThePictureState().pictureActive)
      PictureTurn();
    else
      TextTurn();
  }
}

void ResetMainState() { state = MainState{}; }
namespace {
const StateReset mainStateReset(StateFloor::kShell, ResetMainState);
}  // namespace

}  // namespace qor
