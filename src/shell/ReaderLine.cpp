/*
 * Lends the bottom row to one report or prompt at a time. The state is a single window, either the
 * menus' hint window borrowed while the menu bar is active or a row opened here, and ownRow
 * decides how it is given back. ShowReaderLine takes the row, ReadPrompt runs an edit field in it,
 * and CloseReaderLine returns it; the text window is made current again after each.
 */
#include "shell/ReaderLine.h"

#include <cstring>
#include <vector>

#include "base/ProgramState.h"
#include "dialogs/EditField.h"
#include "platform/machine/WindowService.h"
#include "screen/BoxWindow.h"
#include "screen/Input.h"
#include "screen/MenuEngine.h"
#include "screen/ScreenLayout.h"
#include "settings/ColourScheme.h"

namespace qor {

namespace {

constexpr int kBottomRow = 24;
constexpr int kRowWidth = 80;

// The menu bar's hint line where it is open, so that the menus write their
// hints over a report as over the key hints; else a row of its own.
Window line = kNoWindow;
bool shown = false;
bool ownRow = false;
int noteColumn = 0;  // where a running prompt's note goes, 0 for none

// One blank before the text, as the hint line has.
constexpr int kFirstColumn = 2;

void WriteRow(std::string_view text) {
  GotoXY(1, 1);
  ClrEol();
  GotoXY(kFirstColumn, 1);
  // At most 78 characters, in columns 2 to 79; the last column stays free.
  WriteString(text.substr(0, kRowWidth - kFirstColumn));
  ClrEol();
}

void BackToText() { UseWindowIfOpen(TheScreenLayout().textWindow); }

}  // namespace

bool ReaderLineShown() { return shown && WindowIsOpen(line); }

void ShowReaderLine(std::string_view text) {
  HideMouse();
  // A second report reuses the window already held, so no row is opened over another.
  if (!ReaderLineShown()) {
    line = TheMenuEngineState().menuBarActive ? ActiveHintWindow() : kNoWindow;
    ownRow = !WindowIsOpen(line);
    if (ownRow) line = OpenWindow(RowBox(kBottomRow, Colour(MenuColour)));
    shown = true;
  }
  UseWindow(line);
  UseColour(MenuColour);
  WriteRow(text);
  ShowMouse();
  BackToText();
}

void ReplaceReaderLine(std::string_view text) { ShowReaderLine(text); }

void SetPromptNote(std::string_view text) {
  // noteColumn is 0 outside a running prompt and can be 81 when the field fills the row; in both
  // cases there is no room for a note.
  if (!ReaderLineShown() || noteColumn == 0 || noteColumn > kRowWidth) return;
  const Window previous = CurrentWindow();
  HideMouse();
  UseWindow(line);
  const int x = WhereX(), y = WhereY();
  UseColour(MenuColour);
  GotoXY(noteColumn, 1);
  // Columns left including the note's own: from column 44 there are 37.
  const int room = kRowWidth - noteColumn + 1;
  WriteString(text.substr(0, static_cast<size_t>(room)));
  ClrEol();
  GotoXY(x, y);
  ShowMouse();
  UseWindowIfOpen(previous);
}

void CloseReaderLine() {
  // The window may have been closed elsewhere; then only the state is dropped and nothing is
  // drawn.
  if (!ReaderLineShown()) {
    line = kNoWindow;
    shown = false;
    return;
  }
  HideMouse();
  if (ownRow)
    CloseWindow(line);
  else
    ShowStatusText();
  line = kNoWindow;
  shown = false;
  ShowMouse();
  BackToText();
}

bool ReadPrompt(std::string_view label, std::string& text, int width, const PromptEdited& edited) {
  ShowReaderLine(label);
  UseWindow(line);
  const int column = static_cast<int>(label.size()) + kFirstColumn;
  // With the label "/" the field starts in column 3, so it can be 77 wide at most.
  if (width > kRowWidth - column) width = kRowWidth - column;
  // One character more than the field, so that a full text still ends in a 0.
  std::vector<char> buffer(static_cast<size_t>(width) + 1, 0);
  std::memcpy(buffer.data(), text.data(), text.size() < buffer.size() - 1 ? text.size() : buffer.size() - 1);
  InputEvent event;
  uint16_t cursor = 0;
  EditField field;
  EditFieldPrepare(field);
  HideMouse();
  UseColour(SearchInverseColour);
  EditFieldStart(field, column, 1, event, buffer.data(), width, cursor, FieldInput::kText);
  // A text given beforehand is kept and continued, not replaced.
  *field.cursor = field.length;
  EditFieldPlaceCursor(field);
  CursorOn();
  ShowMouse();
  noteColumn = column + width + 1;
  bool taken = false;
  for (;;) {
    do {
      ReadEvent(event);
    } while (!event.happened);
    UseWindow(line);
    if (EditFieldTakeClick(field)) continue;
    if (event.character == kKeyEnter) {
      taken = true;
      break;
    }
    if (event.character == kKeyEsc || event.buttonReleased[BackButton()]) break;
    // Comparing the text before and after the key keeps mere cursor movements from calling back.
    const std::string before(buffer.data(), strnlen(buffer.data(), buffer.size()));
    EditFieldHandleKey(field);
    const std::string after(buffer.data(), strnlen(buffer.data(), buffer.size()));
    if (after != before && edited) {
      edited(after);
      // The callback may have drawn in another window, so the prompt's row and cursor are set
      // again.
      UseWindow(line);
      EditFieldPlaceCursor(field);
    }
  }
  // Copied back after ESC too; the result tells whether the text was taken.
  text.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
  noteColumn = 0;
  HideMouse();
  CursorOff();
  SetPasteField(-1, 0, 0);
  ShowMouse();
  BackToText();
  return taken;
}

void ResetReaderLine() {
  line = kNoWindow;
  shown = false;
  ownRow = false;
  noteColumn = 0;
}
namespace {
const StateReset readerLineReset(StateFloor::kShell, ResetReaderLine);
}  // namespace

}  // namespace qor
