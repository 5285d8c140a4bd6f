/*
 * Runs modal boxes over the text screen: a plain message that waits for a key or a click, and a
 * question with three buttons that returns the number chosen. Both note the current window, open
 * their own, loop on ReadEvent and then go back to the former window. The question draws and
 * hit-tests its buttons from one shared table, filled on first use and dropped by the reset.
 * ShowMessage and FatalMessage put the picture hooks around the plain message.
 */
#include "screen/MessageBoxes.h"

#include <algorithm>
#include <string>

#include "base/ProgramState.h"
#include "platform/Machine.h"
#include "platform/machine/WindowService.h"
#include "screen/BoxWindow.h"
#include "screen/DrawBox.h"
#include "screen/Input.h"
#include "screen/PictureInterlude.h"
#include "settings/ColourScheme.h"

namespace qor {

namespace {

constexpr int kButtons = 3;
constexpr auto kButtonList = Cp437("Ja|Nein|Abbruch");
constexpr int kLabelLimit = 15;
// The question box keeps one size: 56 columns and 10 rows, so that the
// button row (inner row 7) is its ninth row.
constexpr int kQuestionWidth = 56;
constexpr int kQuestionHeight = 10;
constexpr int kButtonTop = 6;
constexpr int kButtonBottom = 8;

struct Button {
  std::string label;  // the item with a blank before and after it
  char hotkey = 0;
  int width = 0;
  int column = 0;  // of its frame inside the box
};

struct MessageBoxState {
  Button buttons[kButtons + 1];  // 1..3
  ColourPair box = kAlertColours;
  ColourPair highlight{15, 1};
  bool prepared = false;
};
MessageBoxState boxes;

// Cuts the list at the bars and lays the buttons out from left to right. The label " Ja " has 4
// characters, so its width is 5 and its frame spans columns 3 to 8; the next button starts at 3 +
// 5 + 3 = 11 and the third at 11 + 7 + 3 = 21.
void SplitButtons() {
  std::string_view rest = kButtonList.view();
  int x = 3;
  for (int n = 1; n <= kButtons; ++n) {
    std::string_view item;
    if (!rest.empty() || n == 1) {
      const size_t bar = rest.find('|');
      item = rest.substr(0, bar);
      rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
    }
    Button& b = boxes.buttons[n];
    b.label = " " + std::string(item) + " ";
    if (b.label.size() > kLabelLimit) b.label.resize(kLabelLimit);
    // The first letter of the item stands at index 1, behind the leading blank. It is kept in
    // upper case because QuestionBox raises the typed key before comparing.
    b.hotkey = b.label.size() > 1 ? UpperAscii(b.label[1]) : 0;
    b.width = static_cast<int>(b.label.size()) + 1;
    b.column = x;
    x += b.width + 3;
  }
}

// Colours of the question box follow the display kind as it was when the
// box was first needed (the display is known before any box opens).
void Prepare() {
  if (boxes.prepared) return;
  SplitButtons();
  if (MonochromeDisplay()) {
    boxes.box = kWhiteOnBlack;
    boxes.highlight = ColourPair{0, 7};
  }
  boxes.prepared = true;
}

void DrawButton(int n, bool highlighted) {
  const Button& b = boxes.buttons[n];
  UseColour(boxes.box);
  DrawBox(b.column, kButtonTop, b.column + b.width, kButtonBottom,
          highlighted ? kDoubleFrame.view() : kSingleFrame.view());
  if (highlighted) {
    UseColour(boxes.highlight);
  }
  GotoXY(b.column + 1, 7);
  WriteString(b.label);
  UseColour(boxes.box);
}

// Takes offsets from the top left corner of the box, the same numbers DrawButton uses inside it.
// The frame cells belong to the button; the free columns between neighbours, such as 9 and 10,
// give 0.
int ButtonAt(int colRel, int rowRel) {
  if (rowRel < kButtonTop || rowRel > kButtonBottom) return 0;
  for (int n = 1; n <= kButtons; ++n) {
    const Button& b = boxes.buttons[n];
    if (colRel >= b.column && colRel <= b.column + b.width) return n;
  }
  return 0;
}

void CloseBox(Window& window) {
  HideMouse();
  CloseWindow(window);
  ShowMouse();
}

}  // namespace

void MessageBox(std::string_view text1, std::string_view text2, std::string_view text3) {
  int lines = 3;
  if (text3.empty()) lines = 2;
  if (text2.empty()) lines = 1;
  const int w = static_cast<int>(std::max({text1.size(), text2.size(), text3.size()}));
  // Centres the box, with a frame and a blank on either side of the text. For a longest line of
  // 20, x1 is (80 - 23) / 2 = 28 and the right edge is 51; a single line gives rows 9 to 13. Up to
  // 76 characters fit the 80 columns.
  const int x1 = (80 - (w + 3)) / 2;
  const int y1 = (20 - (lines + 3)) / 2 + 1;
  WindowDefinition d = FramedBox(x1, y1, x1 + w + 3, y1 + lines + 3, Colour(ErrorColour), kMenuFrame);
  d.wrapOn = true;
  const Window previous = CurrentWindow();
  HideMouse();
  Window box = OpenWindow(d);
  GotoXY(2, 2);
  WriteString(text1);
  if (lines >= 2) {
    WriteLine();
    WriteString(" ");
    WriteString(text2);
  }
  if (lines == 3) {
    WriteLine();
    WriteString(" ");
    WriteString(text3);
  }
  ShowMouse();
  InputEvent e;
  for (;;) {
    ReadEvent(e);
    if (e.character != 0 || e.scanCode != 0 || e.buttonReleased[ActionButton()]) break;
  }
  CloseBox(box);
  UseWindowIfOpen(previous);
}

int QuestionBox(int x, int y, std::string_view text1, std::string_view text2, std::string_view text3) {
  Prepare();
  // Keeps the whole box on the screen: x1 stays within 0 to 24 and y1 within 0 to 15, whatever the
  // caller passes.
  const int x1 = std::clamp(x, 0, 80 - kQuestionWidth);
  const int y1 = std::clamp(y, 0, 25 - kQuestionHeight);
  const WindowDefinition d =
      FramedBox(x1, y1, x1 + kQuestionWidth - 1, y1 + kQuestionHeight - 1, boxes.box, kSingleFrame);
  const Window previous = CurrentWindow();
  HideMouse();
  Window box = OpenWindow(d);
  const std::string_view texts[3] = {text1, text2, text3};
  for (int i = 0; i < 3; ++i) {
    GotoXY(3, 2 + i);
    WriteString(texts[i]);
  }
  int highlighted = 1;
  for (int n = 1; n <= kButtons; ++n) DrawButton(n, n == highlighted);
  ShowMouse();

  int result = 0;
  InputEvent e;
  while (result == 0) {
    ReadEvent(e);
    if (!e.happened) continue;
    const int rowRel = static_cast<int>(e.y) - d.y1;
    const int colRel = static_cast<int>(e.x) - d.x1;
    const int hit = ButtonAt(colRel, rowRel);
    int wanted = highlighted;
    // The mouse is looked at before the keyboard. A button held down over a label only moves the
    // highlight, and the release there gives the answer; a release elsewhere leaves the question
    // open.
    if (e.buttonReleased[ActionButton()] && hit != 0) {
      result = hit;
    } else if (e.buttonDown[ActionButton()] && hit != 0) {
      wanted = hit;
    } else if (e.character == kKeyEnter) {
      result = highlighted;
    } else if (e.character == kKeyEsc) {
      result = 3;
    } else if (e.character == kKeyTab || (e.character == 0 && e.scanCode == kScanRight)) {
      wanted = highlighted == kButtons ? 1 : highlighted + 1;
    } else if (e.character == 0 && (e.scanCode == kScanShiftTab || e.scanCode == kScanLeft)) {
      wanted = highlighted == 1 ? kButtons : highlighted - 1;
    } else if (e.character != 0) {
      const char c = UpperAscii(static_cast<char>(e.character));
      for (int n = 1; n <= kButtons; ++n)
        if (boxes.buttons[n].hotkey != 0 && boxes.buttons[n].hotkey == c) result = n;
    }
    if (result == 0 && wanted != highlighted) {
      HideMouse();
      DrawButton(highlighted, false);
      DrawButton(wanted, true);
      highlighted = wanted;
      ShowMouse();
    }
  }
  CloseBox(box);
  UseWindowIfOpen(previous);
  return result;
}

int AskQuestion(int x, int y, std::string_view text) { return QuestionBox(x, y, {}, text, {}); }

void ShowMessage(std::string_view text1, std::string_view text2, std::string_view text3) {
  // Asked before the message and kept, since the hook may answer differently once graphics mode
  // has been left.
  const bool picture = InterludePictureActive();
  if (picture) InterludeLeave();
  MessageBox(text1, text2, text3);
  if (picture) InterludeResume();
}

// Graphics mode is left first because the blank window and the message are text output. Nothing is
// resumed, as ExitProgram ends the run.
void FatalMessage(std::string_view text1, std::string_view text2, std::string_view text3) {
  if (InterludeInGraphics()) InterludeLeave();
  HideMouse();
  InterludeBlank();
  MessageBox(text1, text2, text3);
  ExitProgram(1);
}

void ResetMessageBoxes() { boxes = MessageBoxState{}; }
namespace {
const StateReset messageBoxesReset(StateFloor::kScreen, ResetMessageBoxes);
}  // namespace

}  // namespace qor
