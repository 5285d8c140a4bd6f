#include "platform/machine/DosInput.h"

#include <deque>

#include "base/ProgramState.h"
#include "platform/Console.h"
#include "platform/GraphicsPresenter.h"
#include "platform/Machine.h"
#include "platform/TextScreen.h"
#include "platform/machine/GraphicsPresentation.h"

namespace qor {

namespace {

struct DosInputState {
  std::deque<uint8_t> keyBuffer;
  std::deque<bool> keyFromWheel;  // one flag per key (first byte)
  std::deque<bool> keyFromPaste;
  bool lastFromWheel = false;
  bool lastFromPaste = false;
  uint8_t shiftState = 0;
  uint8_t buttons = 0;
  uint16_t cellX = 0, cellY = 0;
  float fracX = 0.5f, fracY = 0.5f;
  bool cursorVisible = false;
  bool noPause = false;  // the next poll does not pause when it finds nothing
  uint16_t width = 640, height = 200;
  uint16_t xMin = 0, xMax = 639, yMin = 0, yMax = 199;
};
DosInputState input;

void Apply(const PollFrame& f) {
  input.shiftState = f.shiftState;
  // A key gives up to two bytes, and each byte gets its own pair of flags. The three queues
  // therefore stay equally long, which DosDirectInput relies on when it pops them together.
  for (int i = 0; i < f.keyCount && i < 2; ++i) {
    input.keyBuffer.push_back(f.keyBytes[i]);
    input.keyFromWheel.push_back(f.fromWheel);
    input.keyFromPaste.push_back(f.fromPaste);
  }
  // A frame without a mouse report leaves the last position and buttons standing.
  if (f.mouseValid) {
    input.buttons = f.buttons;
    input.cellX = f.cellX;
    input.cellY = f.cellY;
    input.fracX = f.fracX;
    input.fracY = f.fracY;
  }
}

}  // namespace

namespace {
// While a button is held the program steps by the clock (a held mouse bar
// repeats), so polls come this often even without input.
constexpr int kHeldButtonPollMs = 10;

// How long a poll that finds nothing may wait for input: without a limit,
// unless something is due by the clock (a held button's repeat, a picture
// change held back by the frame time).
int IdleWaitMs(Console& console) {
  int wait = input.buttons != 0 ? kHeldButtonPollMs : kWaitForInput;
  const int frame = GraphicsFrameDueMs(console);
  if (frame >= 0 && (wait == kWaitForInput || frame < wait)) wait = frame;
  return wait;
}

// Shows the screen, then takes one frame; when there is none, waits in the
// console until input comes or the clock has something due, so that an idle
// program never wakes while a key still arrives at once.
void PollOnce() {
  Console& console = TheConsole();
  if (!PresentGraphics(console)) console.PresentText(ActiveTextScreen());
  const bool pause = !input.noPause;
  input.noPause = false;
  PollFrame frame;
  if (console.NextFrame(frame))
    Apply(frame);
  else if (pause)
    console.WaitForInput(IdleWaitMs(console));
}
}  // namespace

void PollInput() { PollOnce(); }

void PollWithoutPause() { input.noPause = true; }

bool KeyWaiting() { return !input.keyBuffer.empty(); }

uint8_t DosDirectInput() {
  while (input.keyBuffer.empty()) PollOnce();
  const uint8_t b = input.keyBuffer.front();
  input.lastFromWheel = input.keyFromWheel.front();
  input.lastFromPaste = input.keyFromPaste.front();
  input.keyBuffer.pop_front();
  input.keyFromWheel.pop_front();
  input.keyFromPaste.pop_front();
  return b;
}

bool LastKeyFromWheel() { return input.lastFromWheel; }
bool LastKeyFromPaste() { return input.lastFromPaste; }
uint8_t BiosShiftState() { return input.shiftState; }

bool MouseDriverInstalled() { return TheConsole().MousePresent(); }
void MouseDriverSetCursor(bool visible) { input.cursorVisible = visible; }
bool MouseDriverCursorVisible() { return input.cursorVisible; }

void MouseDriverStatus(uint8_t& buttonMask, uint16_t& x, uint16_t& y) {
  buttonMask = input.buttons;
  const float fx = (static_cast<float>(input.cellX) + input.fracX) / kScreenColumns;
  const float fy = (static_cast<float>(input.cellY) + input.fracY) / kScreenRows;
  // The position within the cell gives finer steps than whole cells: with 80 columns and a width
  // of 320, cell 40 and fraction 0.5 give 40.5 / 80 * 320 = 162.
  int px = static_cast<int>(fx * input.width);
  int py = static_cast<int>(fy * input.height);
  if (input.width == 640 && input.height == 200) {
    // Text mode: exactly 8 units per cell, whatever the fraction.
    px = input.cellX * 8;
    py = input.cellY * 8;
  }
  // The range limits what is reported, not the stored cell, so widening it later brings the real
  // position back.
  if (px < input.xMin) px = input.xMin;
  if (px > input.xMax) px = input.xMax;
  if (py < input.yMin) py = input.yMin;
  if (py > input.yMax) py = input.yMax;
  x = static_cast<uint16_t>(px);
  y = static_cast<uint16_t>(py);
}

void MouseDriverSetRange(uint16_t xMin, uint16_t xMax, uint16_t yMin, uint16_t yMax) {
  input.xMin = xMin;
  input.xMax = xMax;
  input.yMin = yMin;
  input.yMax = yMax;
}

// A new geometry resets the range to the full screen, so a narrower range must be set after it. A
// size of 0 gives a maximum of 0 instead of wrapping to 65535.
void MouseDriverSetGeometry(uint16_t width, uint16_t height) {
  input.width = width;
  input.height = height;
  input.xMin = 0;
  input.yMin = 0;
  input.xMax = width ? width - 1 : 0;
  input.yMax = height ? height - 1 : 0;
}

// Drops waiting keys and returns the mouse to the 640 x 200 geometry with its full range.
void ResetDosInput() { input = DosInputState{}; }
namespace {
const StateReset dosInputReset(StateFloor::kMachine, ResetDosInput);
}  // namespace

}  // namespace qor
