/*
 * Keeps a stack of cell buffers above a base buffer and copies to screen memory whatever is
 * topmost at each position. A write goes through PutCell, which stores the cell in its window and
 * shows it only where nothing covers it. A change of stacking has a fixed order: Absorb the screen
 * contents into their present owners, alter the stack, then Recompose the same rectangle from the
 * new owners. Text calls work on the current window in ws, and UpdateHardwareCursor then moves the
 * screen's cursor to match. Acting on a window that is not on the stack ends the program.
 */
#include "platform/machine/WindowService.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/ProgramState.h"
#include "platform/Machine.h"
#include "platform/TextScreen.h"

namespace qor {

namespace {

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
};

struct WindowRecord {
  Window id = kNoWindow;
  WindowDefinition def;
  std::vector<Cell> cells;  // the whole outer rectangle, frame included
  // 1-based inside the frame. A framed window also accepts 0 and one past the interior, which are
  // the frame's own cells.
  int cursorX = 1, cursorY = 1;
  uint8_t foreground = 7, background = 0;
  bool hidden = false;
  int Width() const { return def.x2 - def.x1 + 1; }
  int Height() const { return def.y2 - def.y1 + 1; }
  int InnerLeft() const { return def.x1 + (def.frameOn ? 1 : 0); }
  int InnerTop() const { return def.y1 + (def.frameOn ? 1 : 0); }
  int InnerWidth() const { return Width() - (def.frameOn ? 2 : 0); }
  int InnerHeight() const { return Height() - (def.frameOn ? 2 : 0); }
  bool Contains(int c, int r) const { return c >= def.x1 && c <= def.x2 && r >= def.y1 && r <= def.y2; }
  // Stored row by row from the window's corner: with x1 = 10, y1 = 5 and a width of 20, screen
  // cell (12, 6) is cells[22]. The index is not checked, so the caller must know that Contains
  // holds.
  Cell& At(int c, int r) { return cells[(r - def.y1) * Width() + (c - def.x1)]; }
};

struct WindowServiceState {
  std::vector<WindowRecord> stack;  // bottom first
  // What shows where no visible window lies. It is filled by Absorb, so it holds text that was
  // written straight to screen memory.
  Cell base[kScreenColumns * kScreenRows];
  Window current = kNoWindow;
  Window nextId = 1;
};
WindowServiceState ws;

// Background in the high four bits, foreground in the low four: 7 on 1 gives 0x17.
uint8_t Attr(uint8_t fg, uint8_t bg) { return static_cast<uint8_t>((bg << 4) | (fg & 0x0F)); }

// Callers use their pointer right after the null test, so they depend on this not returning.
[[noreturn]] void InvalidWindow() { ExitProgramWithMessage("Invalid Window", 1); }

// The pointer refers into the vector and goes stale once a window is opened, closed or raised. Ids
// start at 1, so kNoWindow finds nothing.
WindowRecord* Find(Window id) {
  for (auto& w : ws.stack)
    if (w.id == id) return &w;
  return nullptr;
}

WindowRecord& Current() {
  WindowRecord* w = Find(ws.current);
  if (!w) InvalidWindow();
  return *w;
}

// The window that shows at a cell, or null for the base.
WindowRecord* TopAt(int c, int r) {
  // The stack is bottom first, so the search runs backwards and the first visible match is the
  // topmost window.
  for (auto it = ws.stack.rbegin(); it != ws.stack.rend(); ++it)
    if (!it->hidden && it->Contains(c, r)) return &*it;
  return nullptr;
}

// Two bytes per cell, character first. The position is not checked here; it must lie on the
// screen.
void ShowCell(int c, int r, const Cell& cell) {
  uint8_t* m = ScreenMemory() + CellOffset(c, r);
  m[0] = cell.character;
  m[1] = cell.attribute;
}

// Screen memory written directly is taken into the owner of each cell, so
// that nothing written there is lost when the stacking changes.
void Absorb(int x1, int y1, int x2, int y2) {
  // Both corners are inclusive and are clipped to the screen.
  for (int r = std::max(0, y1); r <= std::min(kScreenRows - 1, y2); ++r) {
    for (int c = std::max(0, x1); c <= std::min(kScreenColumns - 1, x2); ++c) {
      const uint8_t* m = ScreenMemory() + CellOffset(c, r);
      WindowRecord* w = TopAt(c, r);
      // The owner is looked up with the stack as it is now, which is why this must run before the
      // stacking changes. The base is indexed by row: column 5 of row 2 is cell 165.
      Cell& cell = w ? w->At(c, r) : ws.base[r * kScreenColumns + c];
      cell.character = m[0];
      cell.attribute = m[1];
    }
  }
}

// Overwrites screen memory, so direct writes not yet taken in by Absorb would be lost.
void Recompose(int x1, int y1, int x2, int y2) {
  for (int r = std::max(0, y1); r <= std::min(kScreenRows - 1, y2); ++r) {
    for (int c = std::max(0, x1); c <= std::min(kScreenColumns - 1, x2); ++c) {
      WindowRecord* w = TopAt(c, r);
      ShowCell(c, r, w ? w->At(c, r) : ws.base[r * kScreenColumns + c]);
    }
  }
}

// Writes one cell of a window and shows it where the window is on top.
void PutCell(WindowRecord& w, int c, int r, uint8_t character, uint8_t attribute) {
  // Cells outside the rectangle are dropped, which also keeps the index in At valid.
  if (!w.Contains(c, r)) return;
  Cell& cell = w.At(c, r);
  cell.character = character;
  cell.attribute = attribute;
  // The test compares addresses, so w must be the record inside ws.stack and not a copy. A covered
  // or hidden cell is only stored and appears at a later Recompose.
  if (!w.hidden && TopAt(c, r) == &w) ShowCell(c, r, cell);
}

void DrawFrame(WindowRecord& w) {
  if (!w.def.frameOn) return;
  const char* f = w.def.frameChars;
  const uint8_t a = Attr(w.def.frameForeground, w.def.frameBackground);
  // A zero becomes a blank, so a frame string of fewer than eight characters leaves the remaining
  // parts blank.
  auto ch = [&](int i) { return static_cast<uint8_t>(f[i] ? f[i] : ' '); };
  const int x1 = w.def.x1, x2 = w.def.x2, y1 = w.def.y1, y2 = w.def.y2;
  for (int c = x1 + 1; c < x2; ++c) {
    PutCell(w, c, y1, ch(1), a);
    PutCell(w, c, y2, ch(6), a);
  }
  for (int r = y1 + 1; r < y2; ++r) {
    PutCell(w, x1, r, ch(3), a);
    PutCell(w, x2, r, ch(4), a);
  }
  PutCell(w, x1, y1, ch(0), a);
  PutCell(w, x2, y1, ch(2), a);
  PutCell(w, x1, y2, ch(5), a);
  PutCell(w, x2, y2, ch(7), a);
}

// Turns the window's 1-based cursor into a 0-based screen cell: framed at x1 = 10, cursorX 1 lands
// in column 11. Without a current window the cursor stays where it was.
void UpdateHardwareCursor() {
  TextScreen& s = ActiveTextScreen();
  WindowRecord* w = Find(ws.current);
  if (!w) return;
  s.cursorX = w->InnerLeft() + w->cursorX - 1;
  s.cursorY = w->InnerTop() + w->cursorY - 1;
}

int ClampX(const WindowRecord& w, int x) {
  // A frame widens the range by one cell on each side: a framed window over columns 10 to 19 has
  // an interior of 8 and accepts 0 to 9, which map to columns 10 to 19.
  const int lo = w.def.frameOn ? 0 : 1, hi = w.InnerWidth() + (w.def.frameOn ? 1 : 0);
  return std::clamp(x, lo, std::max(lo, hi));
}

int ClampY(const WindowRecord& w, int y) {
  const int lo = w.def.frameOn ? 0 : 1, hi = w.InnerHeight() + (w.def.frameOn ? 1 : 0);
  return std::clamp(y, lo, std::max(lo, hi));
}

// One character at the cursor; the cursor advances, wrapping when asked to.
void PutAtCursor(WindowRecord& w, uint8_t character) {
  const int width = w.InnerWidth();
  // The wrap waits for the next character, so filling the last cell does not yet change the row.
  if (w.cursorX > width + (w.def.frameOn ? 1 : 0)) {
    // Without wrapping, the character is dropped and the cursor stays past the edge.
    if (!w.def.wrapOn) return;
    w.cursorX = 1;
    // Nothing scrolls: on the last row the text wraps onto that same row and overwrites it.
    if (w.cursorY < w.InnerHeight()) ++w.cursorY;
  }
  const int c = w.InnerLeft() + w.cursorX - 1;
  const int r = w.InnerTop() + w.cursorY - 1;
  PutCell(w, c, r, character, Attr(w.foreground, w.background));
  ++w.cursorX;
}

}  // namespace

void SetFrame(WindowDefinition& definition, std::string_view frame) {
  // At most eight of the nine bytes are filled below, so the last one stays 0.
  std::memset(definition.frameChars, 0, sizeof definition.frameChars);
  for (size_t i = 0; i < frame.size() && i < 8; ++i) definition.frameChars[i] = frame[i];
  definition.frameOn = true;
}

Window OpenWindow(const WindowDefinition& definition) {
  WindowDefinition d = definition;
  // Each first corner is clamped before the second, which uses it as its lower bound. Corners 20
  // and 10 become 20 and 20, so a window has at least one cell.
  d.x1 = std::clamp<int16_t>(d.x1, 0, kScreenColumns - 1);
  d.x2 = std::clamp<int16_t>(d.x2, d.x1, kScreenColumns - 1);
  d.y1 = std::clamp<int16_t>(d.y1, 0, kScreenRows - 1);
  d.y2 = std::clamp<int16_t>(d.y2, d.y1, kScreenRows - 1);
  // The new window is not on the stack yet, so what is on the screen goes to the windows and base
  // it will cover.
  Absorb(d.x1, d.y1, d.x2, d.y2);
  WindowRecord w;
  w.id = ws.nextId++;
  w.def = d;
  w.foreground = d.foreground;
  w.background = d.background;
  w.hidden = d.hidden;
  w.cells.assign(static_cast<size_t>(w.Width()) * static_cast<size_t>(w.Height()),
                 Cell{' ', Attr(d.foreground, d.background)});
  ws.stack.push_back(std::move(w));
  // The frame has to be drawn on the stored record, because PutCell recognises the top window by
  // its address.
  WindowRecord& top = ws.stack.back();
  ws.current = top.id;
  Recompose(d.x1, d.y1, d.x2, d.y2);
  DrawFrame(top);
  UpdateHardwareCursor();
  return top.id;
}

void CloseWindow(Window& window) {
  WindowRecord* w = Find(window);
  if (!w) InvalidWindow();
  // A copy, because erasing shifts the records and w no longer points to this window afterwards.
  const WindowDefinition d = w->def;
  Absorb(d.x1, d.y1, d.x2, d.y2);
  ws.stack.erase(ws.stack.begin() + (w - ws.stack.data()));
  Recompose(d.x1, d.y1, d.x2, d.y2);
  // Closing the current window hands over to the top of the stack, even if that one is hidden.
  // Closing another window leaves the current one alone.
  if (ws.current == window) ws.current = ws.stack.empty() ? kNoWindow : ws.stack.back().id;
  window = kNoWindow;
  UpdateHardwareCursor();
}

void UseWindow(Window window) {
  if (!Find(window)) InvalidWindow();
  ws.current = window;
  UpdateHardwareCursor();
}

void PutOnTop(Window window) {
  WindowRecord* w = Find(window);
  if (!w) InvalidWindow();
  const WindowDefinition d = w->def;
  // Direct writes on the screen go to whoever showed them before the order changes.
  Absorb(d.x1, d.y1, d.x2, d.y2);
  WindowRecord moved = std::move(*w);
  ws.stack.erase(ws.stack.begin() + (w - ws.stack.data()));
  // Cleared only after Absorb, so that while the window was hidden its screen cells were credited
  // to the windows really showing there.
  moved.hidden = false;
  ws.stack.push_back(std::move(moved));
  ws.current = window;
  Recompose(d.x1, d.y1, d.x2, d.y2);
  UpdateHardwareCursor();
}

void HideWindow(Window window) {
  WindowRecord* w = Find(window);
  if (!w) InvalidWindow();
  if (w->hidden) return;
  const WindowDefinition d = w->def;
  Absorb(d.x1, d.y1, d.x2, d.y2);
  w->hidden = true;
  Recompose(d.x1, d.y1, d.x2, d.y2);
}

void SetTitle(Window window, std::string_view text, TitleMode mode) {
  WindowRecord* w = Find(window);
  if (!w) InvalidWindow();
  if (mode == kTitleNone || !w->def.frameOn) return;
  // Redrawing the frame first erases earlier titles on both edges.
  DrawFrame(*w);
  const int span = w->Width() - 2;
  const int len = std::min<int>(static_cast<int>(text.size()), span);
  int start = w->def.x1 + 1;
  // Modes 1 to 3 and 4 to 6 both give 0 left, 1 centre, 2 right. For columns 0 to 19 and five
  // letters, span is 18, so centred text starts at 7 and right-aligned text at 14, ending just
  // before the corner.
  const int m = (mode - 1) % 3;
  if (m == 1) start = w->def.x1 + 1 + (span - len) / 2;
  if (m == 2) start = w->def.x2 - len;
  const int row = mode <= kTitleTopRight ? w->def.y1 : w->def.y2;
  const uint8_t a = Attr(w->def.frameForeground, w->def.frameBackground);
  for (int i = 0; i < len; ++i) PutCell(*w, start + i, row, static_cast<uint8_t>(text[i]), a);
}

void GotoXY(int x, int y) {
  WindowRecord& w = Current();
  w.cursorX = ClampX(w, x);
  w.cursorY = ClampY(w, y);
  UpdateHardwareCursor();
}

int WhereX() { return Current().cursorX; }
int WhereY() { return Current().cursorY; }

// No clamping is done, so the result can lie outside the window.
void ToScreenCoords(Window window, int x, int y, int& column, int& row) {
  WindowRecord* w = Find(window);
  if (!w) InvalidWindow();
  column = w->InnerLeft() + x - 1;
  row = w->InnerTop() + y - 1;
}

Window CurrentWindow() { return ws.current; }
bool WindowIsOpen(Window window) { return Find(window) != nullptr; }

// Tests first, because UseWindow ends the program for a closed window.
bool UseWindowIfOpen(Window window) {
  if (!WindowIsOpen(window)) return false;
  UseWindow(window);
  return true;
}

void WriteString(std::string_view text, int size) {
  WindowRecord& w = Current();
  for (int i = 0; i < static_cast<int>(text.size()) && i < size; ++i) {
    // A zero ends the text early, so fixed-size buffers can be passed whole.
    if (text[i] == 0) break;
    PutAtCursor(w, static_cast<uint8_t>(text[i]));
  }
  UpdateHardwareCursor();
}

void WriteRepeated(char character, int count) {
  WindowRecord& w = Current();
  for (int i = 0; i < count; ++i) PutAtCursor(w, static_cast<uint8_t>(character));
  UpdateHardwareCursor();
}

void WriteNumber(long value, int width) {
  std::string digits = std::to_string(value);
  // Pads on the left, 42 in width 5 getting three blanks; a longer number is written in full.
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
  WriteString(digits);
}

void WriteLine() {
  WindowRecord& w = Current();
  w.cursorX = 1;
  // On the last row only the column is reset; the contents do not scroll.
  if (w.cursorY < w.InnerHeight()) ++w.cursorY;
  UpdateHardwareCursor();
}

void ClrEol() {
  WindowRecord& w = Current();
  const int r = w.InnerTop() + w.cursorY - 1;
  // Starts at 1 even if the cursor is on the left frame, and stops at the interior's edge, so the
  // side frame survives. The cursor does not move.
  for (int x = std::max(1, w.cursorX); x <= w.InnerWidth(); ++x)
    PutCell(w, w.InnerLeft() + x - 1, r, ' ', Attr(w.foreground, w.background));
}

// Applies to later writes; stored cells keep their attribute.
void SetForeground(uint8_t colour) { Current().foreground = colour & 0x0F; }
void SetBackground(uint8_t colour) { Current().background = colour & 0x0F; }

void DirectWrite(int x, int y, std::string_view text, int length) {
  WindowRecord& w = Current();
  x = ClampX(w, x);
  y = ClampY(w, y);
  const uint8_t a = Attr(w.foreground, w.background);
  const int r = w.InnerTop() + y - 1;
  const int right = w.InnerLeft() + w.InnerWidth() - 1 + (w.def.frameOn ? 1 : 0);
  // Writes exactly length cells up to the right edge, filling up with blanks: "AB" with length 5
  // also clears three cells. The cursor stays put.
  for (int i = 0; i < length; ++i) {
    const int c = w.InnerLeft() + x - 1 + i;
    if (c > right) break;
    const uint8_t ch = i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : ' ';
    PutCell(w, c, r, ch, a);
  }
}

void CursorOn() {
  UpdateHardwareCursor();
  ActiveTextScreen().cursorVisible = true;
}

void CursorOff() { ActiveTextScreen().cursorVisible = false; }

void SnapshotWindow() {
  WindowRecord& w = Current();
  if (w.hidden) return;
  for (int r = w.def.y1; r <= w.def.y2; ++r) {
    for (int c = w.def.x1; c <= w.def.x2; ++c) {
      // Where another window covers this one, screen memory holds that window's text and must not
      // be copied.
      if (TopAt(c, r) != &w) continue;
      const uint8_t* m = ScreenMemory() + CellOffset(c, r);
      w.At(c, r) = Cell{m[0], m[1]};
    }
  }
}

void ResetWindowService() {
  ws.stack.clear();
  ws.current = kNoWindow;
  // Numbering starts again, so ids from before a reset must not be kept.
  ws.nextId = 1;
  for (auto& c : ws.base) c = Cell{};
  ResetTextScreen();
}
namespace {
const StateReset windowServiceReset(StateFloor::kMachine, ResetWindowService);
}  // namespace

}  // namespace qor
