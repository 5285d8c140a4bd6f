/*
 * Keeps marks in memory, one table of letters for each text name, and brings the reader back to
 * them. Setting a mark stores the top line's number and, if a link is selected, its row and
 * column. Going to one looks up the current text's table, pushes a level and then shows the stored
 * line. The two key commands wrap this with a question and a message on the reader line.
 */
#include "shell/Marks.h"

#include <map>
#include <string>

#include "base/Cp437.h"
#include "base/ProgramState.h"
#include "base/UpperCase.h"
#include "document/Document.h"
#include "document/Loader.h"
#include "screen/Input.h"
#include "document/LoadOnDemand.h"
#include "shell/MainLoop.h"
#include "shell/Navigation.h"
#include "shell/PageViewer.h"
#include "shell/PositionInfo.h"
#include "shell/ReaderLine.h"

namespace qor {

namespace {

constexpr auto kAskMark = Cp437("Marke setzen: Buchstabe a bis z oder A bis Z");
constexpr auto kAskReturn = Cp437("Zur Marke: Buchstabe a bis z oder A bis Z");

struct Mark {
  uint32_t line = 0;  // the page's first line, from 1
  bool linkSelected = false;
  int row = 0;  // the selected link's page row and column
  uint8_t column = 0;
};

// By the text's name as the viewer opened it, upper-cased, then by letter.
std::map<std::string, std::map<char, Mark>> marks;

// Marks made under "a.txt" and "A.TXT" share one key.
std::string TextKey() {
  std::string key = TheLoaderState().textFileName;
  for (char& c : key) c = static_cast<char>(UpperCase(static_cast<uint8_t>(c)));
  return key;
}

// The next key, with the question on the bottom row meanwhile.
uint8_t ReadLetterKey(std::string_view question) {
  ShowReaderLine(question);
  InputEvent event;
  do {
    // A key without a character or a released mouse button ends the wait too, so the reader is
    // never held until a letter comes.
    ReadEvent(event);
  } while (!(event.happened &&
             (event.character != 0 || event.scanCode != 0 || event.buttonReleased[0] || event.buttonReleased[1])));
  CloseReaderLine();
  return event.character;
}

}  // namespace

char MarkLetter(uint8_t character) {
  if ((character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z'))
    return static_cast<char>(character);
  return 0;
}

bool SetMark(char letter) {
  if (!letter || !TheDocument().topLine) return false;
  Mark mark;
  // A number instead of the Line pointer, which would not outlive a reload of the text.
  mark.line = LineNumberOf(TheDocument().topLine);
  const LinkCursor& cursor = TheLinkCursor();
  if (cursor.selected && cursor.link) {
    mark.linkSelected = true;
    mark.row = cursor.row;
    mark.column = cursor.link->column;
  }
  // A second mark under the same letter replaces the first.
  marks[TextKey()][letter] = mark;
  return true;
}

bool GoToMark(char letter) {
  const auto text = marks.find(TextKey());
  if (!letter || text == marks.end()) return false;
  const auto found = text->second.find(letter);
  if (found == text->second.end()) return false;
  const Mark mark = found->second;
  // The marked line may not be read yet, so the rest of the text is loaded before its number is
  // looked up. The level is pushed while the old page is still on top.
  CompleteLoadBehindWaitBox();
  PushJumpLevel(true);
  SetTopLine(LineWithNumber(mark.line));
  RedrawPage();
  ShowLevelIndicator();
  // Works only after RedrawPage, since SelectLinkAt searches the page's current lines.
  if (mark.linkSelected)
    SelectLinkAt(mark.column, mark.row);
  else
    RequestFirstLinkSelection();
  return true;
}

void MarkKey() {
  const char letter = MarkLetter(ReadLetterKey(kAskMark));
  if (SetMark(letter)) ShowReaderLine(std::string("Marke ") + letter + " gesetzt");
}

void GoToMarkKey() {
  const char letter = MarkLetter(ReadLetterKey(kAskReturn));
  if (letter && !GoToMark(letter)) ShowReaderLine(std::string("Marke ") + letter + " ist in diesem Text nicht gesetzt");
}

void ResetMarks() { marks.clear(); }
namespace {
const StateReset marksReset(StateFloor::kShell, ResetMarks);
}  // namespace

}  // namespace qor
