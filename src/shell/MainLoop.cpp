#include "shell/MainLoop.h"

#include "settings/ColourScheme.h"
#include "dialogs/DriveTable.h"
#include "settings/Settings.h"
#include "pictures/CoverWindow.h"
#include "pictures/GraphicsCursor.h"
#include "pictures/PictureViewer.h"
#include "base/Cp437.h"
#include "platform/machine/FileService.h"
#include "platform/Machine.h"
#include "platform/machine/WindowService.h"
#include "screen/HelpScreens.h"
#include "screen/MenuEngine.h"
#include "screen/MessageBoxes.h"
#include "screen/ScreenLayout.h"
#include "document/Document.h"
#include "document/Loader.h"
#include "shell/MenuDispatch.h"
#include "shell/Navigation.h"
#include "shell/PageViewer.h"
#include "shell/TextSearch.h"
#include "shell/DocumentLoading.h"

namespace qor {

namespace {
MainState state;

constexpr auto kStatusText =
    Cp437("F1 : Hilfe   F10 : Ende   ESC : Verweis zurück   RETURN : Verweis aktivieren");
constexpr auto kFileNotFound = Cp437("Datei nicht gefunden");
constexpr auto kExitQuestion = Cp437("Wollen Sie das Programm beenden ?");

constexpr int kWaitBoxLeft = 22, kWaitBoxTop = 9, kWaitBoxRight = 57, kWaitBoxBottom = 15;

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
}

}  // namespace

MainState& Main() { return state; }

void RequestFirstLinkSelection() { state.selectFirstLinkPending = true; }

void InitMainState() {
  state.exitRequested = false;
  ResetSettings();
  state.selectFirstLinkPending = false;
  state.fromMouseBar = false;
  MenuEngine().statusText.assign(kStatusText.view());
  MenuEngine().hintLineEnabled = true;
  InitInput(nullptr);
  InstallHelpScreens();  // the help screens become the hook of the F1 key
  InstallPictureInterlude();  // messages and help in front of a picture
  Loader().textFileName.clear();
  Loader().indexFileName.clear();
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

// Opens the wait box, loads textFileName and closes the box again.
void LoadWithWaitBox() {
  HideMouse();
  WindowDefinition box;
  box.x1 = kWaitBoxLeft;
  box.y1 = kWaitBoxTop;
  box.x2 = kWaitBoxRight;
  box.y2 = kWaitBoxBottom;
  box.foreground = box.frameForeground = 14;
  box.background = box.frameBackground = 4;
  SetFrame(box, kDoubleFrame.view());
  Window window = OpenWindow(box);
  constexpr auto kLoading = Cp437("Datei wird geladen.");
  constexpr auto kWait = Cp437("Bitte warten.");
  GotoXY(18 - static_cast<int>(kLoading.size) / 2, 2);
  WriteString(kLoading.view());
  GotoXY(18 - static_cast<int>(kWait.size) / 2, 4);
  WriteString(kWait.view());
  ShowMouse();
  Loader().indexFileName = IndexFileNameFor(Loader().textFileName);
  LoadDocument(false);
  state.selectFirstLinkPending = true;
  HideMouse();
  CloseWindow(window);
  ShowMouse();
  RedrawPage();
}

void StartupLoad(const std::vector<std::string>& arguments) {
  std::string refused;  // the named text, when it could not be read
  if (arguments.size() == 1) {
    std::string name = arguments[0];
    if (name.find('.') == std::string::npos) name += ".TXT";
    if (name.size() >= kFileNameSize) name.resize(kFileNameSize - 1);
    Loader().textFileName = name;
    const bool exists = !name.empty() && FileExists(name);
    // A text that exists but cannot be read is reported like a missing one
    // (DocumentReadable names it), and the search follows all the same.
    if (exists && DocumentReadable(name)) {
      LoadWithWaitBox();
      return;
    }
    if (!exists) MessageBox(kFileNotFound.view());
    else refused = name;
  }
  std::string found;
  if (FindFirstFile("*.ZXT", found) && !SameFile(found, refused)) {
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
