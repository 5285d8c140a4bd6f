#include "screen/LoadOnDemand.h"

#include "base/Cp437.h"
#include "document/Document.h"
#include "document/Loader.h"
#include "platform/Machine.h"
#include "platform/TextScreen.h"
#include "screen/BoxWindow.h"
#include "screen/Input.h"

namespace qor {

namespace {
constexpr int kWaitBoxLeft = 22, kWaitBoxTop = 9, kWaitBoxRight = 57, kWaitBoxBottom = 15;
constexpr auto kLoading = Cp437("Datei wird geladen.");
constexpr auto kWait = Cp437("Bitte warten.");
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

void CompleteLoadBehindWaitBox() {
  if (!LoadInProgress()) return;
  const Window previous = CurrentWindow();
  const Window box = OpenWaitBox();
  // The box is to be seen while the rest is read, not only at the next poll.
  TheConsole().PresentText(ActiveTextScreen());
  CompleteLoad();
  CloseWaitBox(box);
  UseWindowIfOpen(previous);
}

namespace {
bool LinesFollow(const Line* line, int count) {
  for (int i = 0; i < count && line; ++i) line = line->next;
  return line != nullptr;
}
}  // namespace

void EnsureLinesAfter(const Line* line, int count) {
  if (!line || !LoadInProgress() || LinesFollow(line, count)) return;
  // A page's worth is one slice away, read at once without the box; only
  // lines with very many links make it more.
  LoadMore();
  if (!LinesFollow(line, count)) CompleteLoadBehindWaitBox();
}

void EnsureSectionLoaded(const Line* line) {
  if (!line || !LoadInProgress()) return;
  while (line && !line->sectionBreak) line = line->next;
  if (!line) CompleteLoadBehindWaitBox();
}

}  // namespace qor
