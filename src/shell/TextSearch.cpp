#include "shell/TextSearch.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dialogs/ColourScheme.h"
#include "dialogs/EditField.h"
#include "platform/WindowService.h"
#include "screen/FieldList.h"
#include "screen/Input.h"
#include "screen/MessageBoxes.h"
#include "shell/Document.h"
#include "shell/LineStore.h"
#include "shell/LoadOnDemand.h"
#include "shell/Loader.h"
#include "shell/Navigation.h"
#include "shell/PageViewer.h"
#include "shell/UpperCase.h"

namespace qor {

namespace {

SearchRequest request;

constexpr auto kSearchTitle = Cp437(" Text suchen ");
constexpr auto kNothingFound = Cp437("Sorry, nichts gefunden !");
constexpr auto kCheckBox = Cp437("[ ] ");
constexpr auto kIgnoreCase = Cp437("Schreibweise ignorieren");
constexpr auto kConfirmField = Cp437("F10 : Ende");
constexpr auto kCancelField = Cp437("ESC : Abbruch");

// The dialog's window on the screen, and the check box's cells in it.
constexpr int kDialogLeft = 22, kDialogTop = 8, kDialogRight = 58, kDialogBottom = 16;
constexpr int kCheckColumn = 3, kCheckRow = 4;
constexpr int kCheckBoxScreenRow = 12, kCheckBoxFirst = 24, kCheckBoxLast = 26;

enum Focus : int { kFocusText = 1, kFocusCheckBox = 2 };

std::string Folded(std::string_view text, bool ignoreCase) {
  std::string out(text);
  if (ignoreCase)
    for (char& c : out) c = static_cast<char>(UpperCase(static_cast<uint8_t>(c)));
  return out;
}

// The pattern comes folded already; the line's cells are folded as they are compared.
bool LineContains(const Line& line, const std::string& pattern, bool ignoreCase) {
  std::string_view text = StoredCells(line);
  text = text.substr(0, text.find('\0'));
  const auto same = [ignoreCase](char cell, char wanted) {
    return (ignoreCase ? static_cast<char>(UpperCase(static_cast<uint8_t>(cell))) : cell) == wanted;
  };
  return std::search(text.begin(), text.end(), pattern.begin(), pattern.end(), same) != text.end();
}

void CloseDialog(Window& window, FieldList& fields) {
  HideMouse();
  CloseWindow(window);
  // The page below shows no text cursor.
  CursorOff();
  ShowMouse();
  fields.Clear();
}

void WriteCheckMark(bool on) {
  HideMouse();
  UseColour(SearchColour);
  GotoXY(kCheckColumn, kCheckRow);
  WriteString(on ? "X" : " ");
  ShowMouse();
}

}  // namespace

SearchRequest& TheSearchRequest() { return request; }

void SearchAgain() {
  const int patternLength = static_cast<int>(strnlen(request.searchText, kSearchTextSize));
  if (patternLength == 0) return;
  const LinkCursor original = TheLinkCursor();
  const std::string pattern = Folded(std::string_view(request.searchText, patternLength), request.ignoreCase);

  Document& document = TheDocument();
  // The line on row 1 is never searched, so repeating moves on.
  Line* line = document.topLine ? static_cast<Line*>(document.topLine->next) : nullptr;
  CursorRowUp();
  while (line && !line->sectionBreak) {
    if (LineContains(*line, pattern, request.ignoreCase)) {
      // The cursor keeps the value of the stepped copy: a link still on the page stays selected.
      document.topLine = line;
      RedrawPage();
      return;
    }
    Line* searched = line;
    line = line->next;
    if (!line && LoadInProgress()) {
      // The rest of the text is read before the search goes on.
      CompleteLoadBehindWaitBox();
      line = searched->next;
    }
    CursorRowUp();
  }
  TheLinkCursor() = original;
  MessageBox(kNothingFound);
}

bool SearchDialog(std::string_view title, SearchRequest& caller) {
  SearchRequest copy = caller;
  InputEvent event;
  uint16_t cursor = 0;
  EditField field;
  EditFieldPrepare(field);
  FieldList fields;
  fields.Init();

  HideMouse();
  WindowDefinition d;
  d.x1 = kDialogLeft;
  d.y1 = kDialogTop;
  d.x2 = kDialogRight;
  d.y2 = kDialogBottom;
  d.foreground = d.frameForeground = Colour(SearchColour).foreground;
  d.background = d.frameBackground = Colour(SearchColour).background;
  SetFrame(d, kMenuFrame);
  Window window = OpenWindow(d);
  SetTitle(window, title, kTitleTopCentre);
  CursorOff();

  GotoXY(2, kCheckRow);
  WriteString(kCheckBox);
  WriteString(kIgnoreCase);
  if (copy.ignoreCase) {
    GotoXY(kCheckColumn, kCheckRow);
    WriteString("X");
  }

  UseColour(SearchInverseColour);
  ShowMouse();
  EditFieldStart(field, 5, 2, event, copy.searchText, kSearchTextSize, cursor, false, false);

  HideMouse();
  fields.SetEvent(event);
  fields.AddField(2, 7, kConfirmField, 0, kScanF10);
  fields.AddField(22, 7, kCancelField, kKeyEsc, 0);
  ShowMouse();
  CursorOn();

  int focus = kFocusText;
  EditFieldPlaceCursor(field);
  const uint8_t action = ActionButton();
  for (;;) {
    if (focus == kFocusCheckBox) GotoXY(kCheckColumn, kCheckRow);
    do {
      ReadEvent(event);
    } while (!event.happened);

    if (EditFieldTakeClick(field) && focus != kFocusText) {
      focus = kFocusText;
      UseColour(SearchInverseColour);
    }
    if (event.buttonReleased[action]) {
      if (event.y == kCheckBoxScreenRow && event.x >= kCheckBoxFirst && event.x <= kCheckBoxLast) {
        focus = kFocusCheckBox;
        UseColour(SearchColour);
        event.character = kKeyEnter;
        event.scanCode = 0;
      }
      fields.Translate();
    }
    if (event.character == kKeyEsc) {
      CloseDialog(window, fields);
      return true;
    }
    if (event.character == kKeyTab) {
      event.character = 0;
      event.scanCode = kScanDown;
      if (focus == kFocusCheckBox) GotoXY(kCheckColumn, kCheckRow);
    }
    if (event.character == kKeyEnter) {
      if (focus == kFocusText) {
        event.character = 0;
        event.scanCode = kScanDown;
      } else {
        copy.ignoreCase = !copy.ignoreCase;
        WriteCheckMark(copy.ignoreCase);
      }
    }
    bool focusChanged = false;
    if (event.character == 0) {
      if (event.scanCode == kScanDown || event.scanCode == kScanUp) {
        focus += event.scanCode == kScanDown ? 1 : -1;
        event = InputEvent{};
        focusChanged = true;
      } else if (event.scanCode == kScanF10) {
        CloseDialog(window, fields);
        caller = copy;
        return false;
      }
    }
    if (focusChanged) {
      cursor = 0;
      EditFieldArmReplace(field);
      if (focus > kFocusCheckBox) focus = kFocusText;
      if (focus < kFocusText) focus = kFocusCheckBox;
      UseColour(focus == kFocusText ? SearchInverseColour : SearchColour);
    }
    if (focus == kFocusText) EditFieldHandleKey(field);
  }
}

void SearchCommand() {
  if (!SearchDialog(kSearchTitle, request)) SearchAgain();
}

void ResetTextSearch() { request = SearchRequest{}; }

}  // namespace qor
