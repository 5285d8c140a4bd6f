/*
 * Plays a scripted session to the program. The input methods append steps to one queue, and
 * NextFrame takes them off the front, one per poll, running checks on the way. PresentText keeps a
 * copy of the last screen, which RowText, Cells and Attribute read back. A check runs when the
 * program asks for its next input, so it sees the screen as the frames before it left it.
 */
#include "support/MemoryConsole.h"

#include "base/Cp437.h"
#include "platform/terminal/TerminalKeyMap.h"

namespace qor {

void MemoryConsole::Push(const PollFrame& f) {
  Step s;
  s.frame = f;
  steps_.push_back(s);
}

void MemoryConsole::Key(uint8_t character) {
  PollFrame f;
  f.keyCount = 1;
  f.keyBytes[0] = character;
  Push(f);
}

void MemoryConsole::Extended(uint8_t scanCode, uint8_t shift) {
  PollFrame f;
  f.shiftState = shift;
  f.keyCount = 2;
  f.keyBytes[1] = scanCode;
  Push(f);
}

void MemoryConsole::Keys(std::string_view cp437) {
  for (unsigned char c : cp437) Key(c);
}

void MemoryConsole::Paste(std::string_view cp437) {
  for (unsigned char c : cp437) {
    PollFrame f;
    f.keyCount = 1;
    f.keyBytes[0] = c;
    f.fromPaste = true;
    Push(f);
  }
}

// Alt goes down in a frame without a key, and the closing default frame lets it go; AltTap is the
// same without the key frame in between.
void MemoryConsole::AltKey(char letter) {
  PollFrame down;
  down.shiftState = 0x08;
  Push(down);
  PollFrame key;
  key.shiftState = 0x08;
  key.keyCount = 2;
  key.keyBytes[1] = AltScanCodeFor(static_cast<unsigned char>(letter));
  Push(key);
  Push(PollFrame{});
}

void MemoryConsole::AltTap() {
  PollFrame down;
  down.shiftState = 0x08;
  Push(down);
  Push(PollFrame{});
}

// Remembers the buttons while the script is built, not while it plays, so a MouseMove added after
// a MousePress carries the button as held.
PollFrame MemoryConsole::MouseFrame(int x, int y, uint8_t buttons) {
  PollFrame f;
  f.mouseValid = true;
  f.cellX = static_cast<uint16_t>(x);
  f.cellY = static_cast<uint16_t>(y);
  f.buttons = buttons;
  mouseX_ = x;
  mouseY_ = y;
  buttons_ = buttons;
  return f;
}

void MemoryConsole::MouseMove(int x, int y) { Push(MouseFrame(x, y, buttons_)); }
void MemoryConsole::MousePress(int x, int y, int button) {
  // Adds to the buttons already down: button 1 pressed while 0 is held gives 1 | 2 = 3.
  Push(MouseFrame(x, y, static_cast<uint8_t>(buttons_ | (1 << button))));
}
void MemoryConsole::MouseRelease(int x, int y, int button) {
  Push(MouseFrame(x, y, static_cast<uint8_t>(buttons_ & ~(1 << button))));
}
void MemoryConsole::Click(int x, int y, int button) {
  MousePress(x, y, button);
  MouseRelease(x, y, button);
}

void MemoryConsole::Wheel(int notches) {
  const int n = notches < 0 ? -notches : notches;
  for (int i = 0; i < n; ++i) {
    PollFrame f;
    f.keyCount = 2;
    f.keyBytes[1] = notches < 0 ? 0x48 : 0x50;
    f.fromWheel = true;
    Push(f);
  }
}

void MemoryConsole::Idle(int polls) {
  for (int i = 0; i < polls; ++i) {
    Step s;
    s.idle = true;
    steps_.push_back(s);
  }
}

void MemoryConsole::Check(std::function<void()> check) {
  Step s;
  s.check = std::move(check);
  steps_.push_back(std::move(s));
}

void MemoryConsole::Raw(const PollFrame& frame) { Push(frame); }

void MemoryConsole::PresentText(const TextScreen& screen) {
  shown_ = screen;
  ++presents;
}

bool MemoryConsole::NextFrame(PollFrame& frame) {
  while (!steps_.empty() && steps_.front().check) {
    // Taken off the queue before it runs, so a check may add steps or throw without being run
    // twice.
    auto check = std::move(steps_.front().check);
    steps_.pop_front();
    check();
  }
  if (steps_.empty()) throw ScriptEnded{};
  Step s = steps_.front();
  steps_.pop_front();
  // An idle poll leaves frame untouched.
  if (s.idle) return false;
  frame = s.frame;
  return true;
}

std::string MemoryConsole::RowText(int row) const { return Cells(0, row, kScreenColumns); }

std::string MemoryConsole::Cells(int column, int row, int count) const {
  std::string cp;
  for (int c = column; c < column + count; ++c) cp += static_cast<char>(shown_.cells[CellOffset(c, row)]);
  return Cp437ToUtf8(cp);
}

uint8_t MemoryConsole::Attribute(int column, int row) const { return shown_.cells[CellOffset(column, row) + 1]; }

}  // namespace qor
