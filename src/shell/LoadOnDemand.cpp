#include "shell/LoadOnDemand.h"

#include "platform/Cp437.h"
#include "platform/Machine.h"
#include "platform/TextScreen.h"
#include "screen/Input.h"
#include "shell/Document.h"
#include "shell/Loader.h"

namespace qor {

namespace {
constexpr int kWaitBoxLeft = 22, kWaitBoxTop = 9, kWaitBoxRight = 57, kWaitBoxBottom = 15;
constexpr auto kLoading = Cp437("Datei wird geladen.");
constexpr auto kWait = Cp437("Bitte warten.");
}  // namespace

Window OpenWaitBox() {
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
