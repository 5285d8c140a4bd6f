/*
 * Runs a framed list of up to twelve entries until the user picks one or cancels. PopupSelect
 * builds a PopupRun, which holds the windows and the highlighted entry for that one call, and
 * gives each event to the keys or to mouse tracking; its Close then restores the former window.
 * Position and width must be set beforehand, as CentrePopupList does, since drawing and hit tests
 * both read them.
 */
#include "screen/PopupList.h"

#include <algorithm>

#include "platform/machine/WindowService.h"
#include "screen/BoxWindow.h"
#include "settings/ColourScheme.h"

namespace qor {

namespace {

// Bounds the count so that Entry stays inside the array; an entryCount of 0 is treated as one
// entry.
int Count(const PopupList& list) { return std::clamp<int>(list.entryCount, 1, kMaxMenuEntries); }

// Steps past one separator only, so two must not stand side by side, nor one at either end of the
// list. With 5 entries and a separator at 4, entry 3 leads to 5, and 5 back to 1.
int NextItem(const PopupList& list, int i) {
  const int n = Count(list);
  i = i >= n ? 1 : i + 1;
  if (list.Entry(i).IsSeparator()) i = i >= n ? 1 : i + 1;
  return i;
}

int PreviousItem(const PopupList& list, int i) {
  const int n = Count(list);
  i = i <= 1 ? n : i - 1;
  if (list.Entry(i).IsSeparator()) i = i <= 1 ? n : i - 1;
  return i;
}

struct PopupRun {
  PopupList& list;
  Window previous = CurrentWindow();
  Window window = kNoWindow;
  Window hintWindow = kNoWindow;
  int current = 1;

  Window HintTarget() const {
    if (list.ownHintLine) return hintWindow;
    return ActiveHintWindow();
  }
  void Draw(int i, bool highlighted) {
    UseWindow(window);
    DrawEntryRow(list.Entry(i), i, list.boxWidth, highlighted, HintTarget());
  }
  void MoveTo(int i) {
    if (i == current) return;
    HideMouse();
    Draw(current, false);
    current = i;
    Draw(current, true);
    ShowMouse();
  }
  // The cursor keys, and space as the down key: the highlight moves.
  void MoveByKey(const InputEvent& e) {
    const uint8_t scanCode = e.character == ' ' ? kScanDown : e.character == 0 ? e.scanCode : 0;
    if (scanCode == kScanDown)
      MoveTo(NextItem(list, current));
    else if (scanCode == kScanUp)
      MoveTo(PreviousItem(list, current));
    else if (scanCode == kScanHome)
      MoveTo(1);
    else if (scanCode == kScanEnd)
      MoveTo(Count(list));
  }
  int Close(int result) {
    HideMouse();
    CloseWindow(window);
    if (list.ownHintLine) CloseWindow(hintWindow);
    // Hints written into the bar's hint line must not outlive the list.
    else if (HintTarget() != kNoWindow)
      ShowStatusText();
    UseWindowIfOpen(previous);
    ShowMouse();
    return result;
  }
};

// The entry whose hot key a key (or Alt with a letter) is, 0 when none.
int HotkeyItem(const PopupList& list, const InputEvent& e) {
  const uint8_t letter = e.character != 0  ? UpperAscii(e.character)
                         : e.scanCode != 0 ? static_cast<uint8_t>(AltKeyLetter(e.scanCode))
                                           : 0;
  if (letter == 0) return 0;
  for (int i = 1; i <= Count(list); ++i) {
    const MenuEntry& entry = list.Entry(i);
    // Separators carry '-' as their hot key, so without the first test typing a minus would choose
    // one.
    if (!entry.IsSeparator() && UpperAscii(static_cast<uint8_t>(entry.hotkey)) == letter) return i;
  }
  return 0;
}

// Opens the list's windows (and its hint line) and draws it, the first entry
// highlighted.
void OpenPopup(PopupRun& run) {
  PopupList& list = run.list;
  if (list.ownHintLine) run.hintWindow = OpenWindow(RowBox(24, Colour(MenuColour)));
  // The list's own frame characters; the frame is on even when they are empty.
  run.window =
      OpenWindow(FramedBox(list.x1, list.y1, list.x1 + list.boxWidth, list.y1 + Count(list) + 1, Colour(MenuColour),
                           std::string_view(list.frameChars, MenuTextLength(list.frameChars, 8))));
  if (list.hasTitle)
    SetTitle(run.window, std::string_view(list.titleText, MenuTextLength(list.titleText)),
             static_cast<TitleMode>(list.titleMode));
  for (int i = 1; i <= Count(list); ++i) run.Draw(i, false);
  run.Draw(1, true);
}

}  // namespace

void CentrePopupList(PopupList& list) {
  // An entry needs 5 more than its text: 15 characters give width 20 and highlight columns 2 to
  // 18, which leaves a blank on either side of the text. With four entries x1 is then 39 - 10 = 29
  // and y1 is 12 - 3 = 9.
  int width = list.hasTitle ? MenuTextLength(list.titleText) + 3 : 0;
  for (int i = 1; i <= Count(list); ++i) width = std::max(width, MenuTextLength(list.Entry(i).entryText) + 5);
  list.boxWidth = static_cast<uint16_t>(width);
  list.x1 = static_cast<uint16_t>(std::max(0, 39 - width / 2));
  list.y1 = static_cast<uint16_t>(std::max(0, 12 - (Count(list) + 2) / 2));
}

int ItemAt(const PopupList& list, int x, int y) {
  // Accepts just the columns the highlight covers, offsets 2 to boxWidth - 2; the frame and the
  // margin beside it give 0. Entry i lies i rows below the top frame.
  if (!(list.x1 + 1 < x && x < list.x1 + list.boxWidth - 1)) return 0;
  if (!(list.y1 < y && y < list.y1 + Count(list) + 1)) return 0;
  const int i = y - list.y1;
  return list.Entry(i).IsSeparator() ? 0 : i;
}

int PopupSelect(PopupList& list) {
  // A button already down before the list opened gives no release in it.
  ForgetHeldButtons();
  HideMouse();
  PopupRun run{list};
  OpenPopup(run);
  ShowMouse();

  bool tracking = false;
  InputEvent e;
  for (;;) {
    ReadEvent(e);
    const uint8_t action = ActionButton();
    if (!tracking) {
      if (e.character == kKeyEsc && list.escapeAllowed) return run.Close(0);
      if (e.character == kKeyEnter) return run.Close(run.current);
      if (const int item = HotkeyItem(list, e); item != 0) return run.Close(item);
      run.MoveByKey(e);
      if (e.buttonDown[action]) tracking = true;
    }
    // The press that starts tracking is handled in the same pass. From then on keys are ignored
    // until the release, which chooses the entry under the pointer; away from an entry it cancels
    // or, without escapeAllowed, leaves the list open.
    if (tracking) {
      const int item = ItemAt(list, e.x, e.y);
      if (e.buttonReleased[action]) {
        tracking = false;
        if (item != 0) return run.Close(item);
        if (list.escapeAllowed) return run.Close(0);
      } else if (e.buttonDown[action] && item != 0 && item != run.current) {
        run.MoveTo(item);
      }
    }
  }
}

}  // namespace qor
