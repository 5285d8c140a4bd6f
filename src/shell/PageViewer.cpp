#include "shell/PageViewer.h"

#include "base/Cp437.h"
#include "base/ProgramState.h"
#include "document/LineStore.h"
#include "document/LoadOnDemand.h"
#include "platform/TextScreen.h"
#include "platform/machine/WindowService.h"
#include "screen/Input.h"
#include "screen/ScreenLayout.h"
#include "settings/ColourScheme.h"
#include "shell/Navigation.h"

namespace qor {

namespace {

PageState page;

constexpr auto kScrollLabel = Cp437("Blättern :");
constexpr auto kMainText = Cp437("Haupttext");
constexpr auto kLevelSuffix = Cp437(". Ebene");
constexpr int kScrollColumn = 3;
constexpr int kScrollBlankWidth = 14;
constexpr char kArrowUp = 0x18;
constexpr char kArrowDown = 0x19;

// The attribute byte of a page cell: row 1..20 is screen row row + 2.
uint8_t& AttributeCell(int row, int column) { return ScreenMemory()[CellOffset(column, row + 2) + 1]; }

bool IsText(char c) { return c != ' ' && c != 0; }

// Neighbours inside the section: a section break counts as absent.
Line* PreviousInSection(const Line* line) {
  Line* previous = line ? static_cast<Line*>(line->previous) : nullptr;
  return previous && !previous->sectionBreak ? previous : nullptr;
}
Line* NextInSection(const Line* line) {
  Line* next = line ? static_cast<Line*>(line->next) : nullptr;
  return next && !next->sectionBreak ? next : nullptr;
}

// Colours from the first to the last character and leaves the outer blanks alone: for "  AB C  "
// columns 2 to 5 change, the inner blank included. The search for the start ends at a NUL cell, so
// a row that has only blanks before one stays uncoloured.
void PaintHighlight(const char* cells, int row) {
  int first = -1;
  for (int c = 0; c < kLineCells && cells[c] != 0; ++c) {
    if (cells[c] != ' ') {
      first = c;
      break;
    }
  }
  int last = -1;
  for (int c = kLineCells - 1; c >= 0; --c) {
    if (IsText(cells[c])) {
      last = c;
      break;
    }
  }
  if (first < 0 || last < 0) return;
  const uint8_t a = TheColourScheme().highlightAttribute;
  for (int c = first; c <= last; ++c) AttributeCell(row, c) = a;
}

void WriteInfo(int column, std::string_view text) {
  GotoXY(column, 1);
  WriteString(text);
}

void UpdateScrollIndicator() {
  const Window info = TheScreenLayout().infoLineWindow;
  if (!WindowIsOpen(info)) return;
  if (!page.moreAbove && !page.moreBelow) {
    // The shown flag remembers what is on the info line, so the label is written or wiped only
    // when that changes.
    if (!TheScreenLayout().scrollIndicatorShown) return;
    UseWindow(info);
    GotoXY(kScrollColumn, 1);
    WriteRepeated(' ', kScrollBlankWidth);
    SetScrollIndicatorShown(false);
    return;
  }
  UseWindow(info);
  if (!TheScreenLayout().scrollIndicatorShown) {
    WriteInfo(kScrollColumn, kScrollLabel);
    SetScrollIndicatorShown(true);
  }
  // The label's 10 cells start at column 3, which puts the arrows at columns 14 and 16. The 14
  // blanks used for wiping cover exactly columns 3 to 16.
  const int length = static_cast<int>(kScrollLabel.size);
  const char up = page.moreAbove ? kArrowUp : ' ';
  const char down = page.moreBelow ? kArrowDown : ' ';
  WriteInfo(length + 4, std::string_view(&up, 1));
  WriteInfo(length + 6, std::string_view(&down, 1));
}

}  // namespace

const PageState& ThePageState() { return page; }

void PaintRowLinks(Link* first, int row) {
  if (row < 1 || row > kPageRows) return;
  const uint8_t a = TheColourScheme().linkAttribute;
  for (Link* link = first; link; link = link->next)
    if (link->IsReference()) PaintLinkCells(*link, row, a);
}

void PaintLinkCells(const Link& link, int row, uint8_t attribute) {
  if (row < 1 || row > kPageRows) return;
  for (int c = link.column; c <= link.LastColumn() && c < kLineCells; ++c) AttributeCell(row, c) = attribute;
}

void RedrawPage() {
  const Document& doc = TheDocument();
  // A page is never cut short by a load that has not got so far.
  EnsureLinesAfter(doc.topLine, kPageRows);
  // Nor does it show what a file cut short meanwhile no longer holds.
  CheckTextFile();
  // The page's lines, also without a screen: the selection and the scroll
  // commands need them.
  Line* line = doc.topLine;
  for (int r = 1; r <= kPageRows; ++r) {
    if (line && line->sectionBreak) line = nullptr;
    page.pageLines[r] = line;
    if (line) line = line->next;
  }
  SetBottomLine(page.pageLines[kPageRows]);
  page.moreAbove = PreviousInSection(doc.topLine) != nullptr;
  page.moreBelow = NextInSection(doc.bottomLine) != nullptr;
  const Window text = TheScreenLayout().textWindow;
  if (!WindowIsOpen(text)) return;
  UseWindow(text);
  HideMouse();
  bool changed = false;
  for (int r = 1; r <= kPageRows; ++r) {
    const Line* shown = page.pageLines[r];
    if (!shown) {
      GotoXY(1, r);
      ClrEol();
      continue;
    }
    char cells[kLineCells];
    CopyCells(*shown, cells);
    DirectWrite(1, r, std::string_view(cells, kLineCells), kLineCells);
    if (shown->highlighted) {
      changed = true;
      PaintHighlight(cells, r);
    }
    if (shown->links) {
      changed = true;
      PaintRowLinks(shown->links, r);
    }
  }
  const LinkCursor& cursor = TheLinkCursor();
  if (cursor.selected) {
    changed = true;
    // The colours may have changed since the link was selected.
    SetSelectedLinkPaint(TheColourScheme().selectedLinkAttribute);
    if (cursor.link) PaintLinkCells(*cursor.link, cursor.row, cursor.paintAttribute);
  }
  if (changed) SnapshotWindow();
  UpdateScrollIndicator();
  UseWindow(text);
  ShowMouse();
}

void ShowLevelIndicator() {
  const Window info = TheScreenLayout().infoLineWindow;
  if (!WindowIsOpen(info)) return;
  UseWindow(info);
  HideMouse();
  GotoXY(30, 1);
  ClrEol();
  const uint16_t depth = TheNavigationState().levelDepth;
  if (depth == 0) {
    // Centres the word near column 41: its 9 characters start at 41 - 4 = 37.
    WriteInfo(41 - static_cast<int>(kMainText.size) / 2, kMainText);
  } else {
    GotoXY(38 - static_cast<int>(kLevelSuffix.size) / 2, 1);
    WriteNumber(depth, 5);
    WriteString(kLevelSuffix);
  }
  ShowMouse();
  if (WindowIsOpen(TheScreenLayout().textWindow)) UseWindow(TheScreenLayout().textWindow);
}

void LineUp() {
  const Document& doc = TheDocument();
  Line* previous = PreviousInSection(doc.topLine);
  if (!previous) return;
  // The selection's row is shifted before the redraw, which paints the selected link at the row it
  // finds in the cursor.
  CursorRowDown();
  SetTopLine(previous);
  RedrawPage();
}

void LineDown() {
  const Document& doc = TheDocument();
  // The bottom line decides, not the top line: stepping ends as soon as the section's last line is
  // on the page.
  if (!NextInSection(doc.bottomLine)) return;
  Line* next = NextInSection(doc.topLine);
  if (!next) return;
  CursorRowUp();
  SetTopLine(next);
  RedrawPage();
}

void PageUp() {
  const Document& doc = TheDocument();
  if (!PreviousInSection(doc.topLine)) return;
  for (int i = 0; i < kPageRows; ++i) {
    Line* previous = PreviousInSection(doc.topLine);
    // Near the section's start fewer steps are made: with 7 lines above, the page moves by 7. Each
    // step shifts the selection's row once, so both stay together.
    if (!previous) break;
    SetTopLine(previous);
    CursorRowDown();
  }
  RedrawPage();
}

void PageDown() {
  const Document& doc = TheDocument();
  // This is checked once, before the steps, so the last page may be short: from the top of a
  // 25-line section the page moves on 20 lines and shows the remaining 5.
  if (!NextInSection(doc.bottomLine)) return;
  for (int i = 0; i < kPageRows; ++i) {
    Line* next = NextInSection(doc.topLine);
    if (!next) break;
    SetTopLine(next);
    CursorRowUp();
  }
  RedrawPage();
}

// Home and End count from the section's first or last line, found in the
// line store without walking the section; the link cursor moves with the
// lines as one step at a time would move it (after a page's worth of steps
// it has left the page anyway).
void ScrollHome() {
  const Document& doc = TheDocument();
  if (!PreviousInSection(doc.topLine)) return;
  Line* first = FirstInSection(doc.topLine);
  int steps = 0;
  for (const Line* l = first; l && l != doc.topLine && steps <= kPageRows; l = l->next) ++steps;
  for (int i = 0; i < steps; ++i) CursorRowDown();
  SetTopLine(first);
  RedrawPage();
}

void ScrollEnd() {
  const Document& doc = TheDocument();
  if (!NextInSection(doc.bottomLine)) return;
  EnsureSectionLoaded(doc.bottomLine);
  Line* last = LastInSection(doc.bottomLine);
  if (!last) return;
  int steps = 0;
  for (const Line* l = last; l && l != doc.bottomLine && steps <= kPageRows; l = l->previous) ++steps;
  // The page keeps its length: its top is a page's worth of lines above the last.
  Line* top = last;
  for (int i = 1; i < kPageRows; ++i) {
    Line* above = top->previous;
    if (!above) break;
    top = above;
  }
  for (int i = 0; i < steps; ++i) CursorRowUp();
  SetTopLine(top);
  SetBottomLine(last);
  RedrawPage();
}

void ResetPageViewer() { page = PageState{}; }
namespace {
const StateReset pageViewerReset(StateFloor::kShell, ResetPageViewer);
}  // namespace

}  // namespace qor
