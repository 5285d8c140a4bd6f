/*
 * Searches the current section downward for a piece of text and makes the hit the top line of the
 * page. One stored request is shared by the dialog, which edits a copy of it, and by SearchAgain,
 * which reads it, so a confirmed text can be searched for repeatedly. SearchCommand runs the two
 * in order; the search itself needs no dialog once a request is stored.
 */
#include "shell/TextSearch.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/ProgramState.h"
#include "base/UpperCase.h"
#include "dialogs/DialogFocus.h"
#include "dialogs/EditField.h"
#include "document/Document.h"
#include "document/LineStore.h"
#include "document/Loader.h"
#include "platform/machine/WindowService.h"
#include "screen/BoxWindow.h"
#include "screen/FieldList.h"
#include "screen/Input.h"
#include "screen/LoadOnDemand.h"
#include "screen/MessageBoxes.h"
#include "settings/ColourScheme.h"
#include "shell/Navigation.h"
#include "shell/PageViewer.h"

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
// The same three cells as "[ ]" in the window, counted on the screen for the mouse: row 8 + 4 =
// 12, and columns 22 + 2 = 24 to 26.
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
  // Cells behind the first 0 do not count; without a 0, find gives npos and the whole line is
  // kept.
  text = text.substr(0, text.find('\0'));
  const auto same = [ignoreCase](char cell, char wanted) {
    // Only the cell is folded, so a pattern that was not folded with the same flag could miss its
    // own text.
    return (ignoreCase ? static_cast<char>(UpperCase(static_cast<uint8_t>(cell))) : cell) == wanted;
  };
  return std::search(text.begin(), text.end(), pattern.begin(), pattern.end(), same) != text.end();
}

void WriteCheckMark(bool on) {
  HideMouse();
  UseColour(SearchColour);
  GotoXY(kCheckColumn, kCheckRow);
  WriteString(on ? "X" : " ");
  ShowMouse();
}

// The search text, then the check box; Tab moves on like Down.
class SearchItems final : public DialogItems {
 public:
  explicit SearchItems(SearchRequest& edited) : request_(edited) {
    // The items are numbered from 1, so the last one's number is also their count.
    count = kFocusCheckBox;
    fieldItem = kFocusText;
    tabMovesOn = true;
  }
  void UseColours(int item) override { UseColour(item == kFocusText ? SearchInverseColour : SearchColour); }
  void PlaceCursor(int) override { GotoXY(kCheckColumn, kCheckRow); }
  int BoxAt(int x, int y) override {
    return y == kCheckBoxScreenRow && x >= kCheckBoxFirst && x <= kCheckBoxLast ? kFocusCheckBox : 0;
  }
  BoxEnter Enter(int) override {
    // Changes the request the dialog edits, which is its copy; ESC therefore drops the toggle as
    // well.
    request_.ignoreCase = !request_.ignoreCase;
    WriteCheckMark(request_.ignoreCase);
    return BoxEnter::kToggled;
  }

 private:
  SearchRequest& request_;
};

}  // namespace

const SearchRequest& TheSearchRequest() { return request; }
void SetSearchRequest(const SearchRequest& r) { request = r; }

void SearchAgain() {
  // A text of all 21 characters has no closing 0, so the length is bounded by the array.
  const int patternLength = static_cast<int>(strnlen(request.searchText, kSearchTextSize));
  if (patternLength == 0) return;
  const LinkCursor original = TheLinkCursor();
  const std::string pattern = Folded(std::string_view(request.searchText, patternLength), request.ignoreCase);

  const Document& document = TheDocument();
  // The line on row 1 is never searched, so repeating moves on.
  Line* line = document.topLine ? static_cast<Line*>(document.topLine->next) : nullptr;
  // The cursor steps up once for each line the search moves down, this first time for the step off
  // the top line. A hit three lines below the top has had three steps, which matches the new top
  // line.
  CursorRowUp();
  // A section break ends the search as the end of the text does.
  while (line && !line->sectionBreak) {
    if (LineContains(*line, pattern, request.ignoreCase)) {
      // The cursor keeps the value of the stepped copy: a link still on the page stays selected.
      SetTopLine(line);
      RedrawPage();
      return;
    }
    Line* searched = line;
    line = line->next;
    // A null next line may only mean that reading has not got further. The last searched line is
    // kept because its next pointer is what the finished load fills in.
    if (!line && LoadInProgress()) {
      // The rest of the text is read before the search goes on.
      CompleteLoadBehindWaitBox();
      line = searched->next;
    }
    CursorRowUp();
  }
  // Nothing was found and the page did not move, so the steps the cursor made are undone.
  SetLinkCursor(original);
  MessageBox(kNothingFound);
}

bool SearchDialog(std::string_view title, SearchRequest& caller) {
  // Editing works on this copy, and the caller's request is written only after a confirmed end.
  SearchRequest copy = caller;
  InputEvent event;
  uint16_t cursor = 0;
  EditField field;
  EditFieldPrepare(field);
  FieldList fields;
  fields.Init();

  HideMouse();
  Window window =
      OpenWindow(FramedBox(kDialogLeft, kDialogTop, kDialogRight, kDialogBottom, Colour(SearchColour), kMenuFrame));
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
  EditFieldStart(field, 5, 2, event, copy.searchText, kSearchTextSize, cursor, FieldInput::kText);

  HideMouse();
  fields.SetEvent(event);
  fields.AddField(2, 7, kConfirmField, 0, kScanF10);
  fields.AddField(22, 7, kCancelField, kKeyEsc, 0);
  ShowMouse();
  CursorOn();

  EditFieldPlaceCursor(field);
  SearchItems items(copy);
  const DialogEnd end = RunDialogFocus(items, kFocusText, field, fields);
  CloseDialog(window, fields);
  if (end == DialogEnd::kCancelled) return true;
  caller = copy;
  return false;
}

void SearchCommand() {
  // A true result means cancelled, hence the negation before searching.
  if (!SearchDialog(kSearchTitle, request)) SearchAgain();
}

void ResetTextSearch() { request = SearchRequest{}; }
namespace {
const StateReset textSearchReset(StateFloor::kShell, ResetTextSearch);
}  // namespace

}  // namespace qor
