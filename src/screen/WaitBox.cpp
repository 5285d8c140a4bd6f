#include "screen/WaitBox.h"

#include "base/Cp437.h"
#include "document/LoadOnDemand.h"
#include "platform/Machine.h"
#include "platform/TextScreen.h"
#include "screen/BoxWindow.h"
#include "screen/Input.h"

namespace qor {

namespace {

constexpr int kWaitBoxLeft = 22, kWaitBoxTop = 9, kWaitBoxRight = 57, kWaitBoxBottom = 15;
constexpr auto kLoading = Cp437("Datei wird geladen.");
constexpr auto kWait = Cp437("Bitte warten.");

// The window in use before the box, and the box, while a load runs.
Window previousWindow;
Window loadBox;

void ShowWaitBox() {
  previousWindow = CurrentWindow();
  loadBox = OpenWaitBox();
  // The box is to be seen while the rest is read, not only at the next poll.
  TheConsole().PresentText(ActiveTextScreen());
}

void TakeWaitBoxOff() {
  CloseWaitBox(loadBox);
  UseWindowIfOpen(previousWindow);
}

}  // namespace

Window OpenWaitBox() {
  HideMouse();
  Window window =
      OpenWindow(FramedBox(kWaitBoxLeft, kWaitBoxTop, kWaitBoxRight, kWaitBoxBottom, kAlertColours, kDoubleFrame));
  GotoXY(18 - static_cast<int>(kLoading.size) / 2, 2);
  WriteString(kLoading.view());
  GotoXY(18 - static_cast<int>(kWait.size) / 2, 4);
  WriteString(kWait.view());
  ShowMouse();
  return window;
}

void CloseWaitBox(Window box) {
  HideMouse();
  CloseWindow(box);
  ShowMouse();
}

void InstallLoadWaitBox() { SetLoadWait({ShowWaitBox, TakeWaitBoxOff}); }

}  // namespace qor
