/*
 * Keeps the one text screen and blanks it, with the cursor hidden at the top left.
 */
#include "platform/TextScreen.h"
#include "base/ProgramState.h"

namespace qor {
namespace {
TextScreen screen;
}

TextScreen& ActiveTextScreen() { return screen; }

void ResetTextScreen() {
  screen = TextScreen{};
  for (int i = 0; i < kScreenBytes; i += 2) {
    screen.cells[i] = ' ';
    // The fresh struct's attribute 0 is black on black; 0x07 is light grey on black.
    screen.cells[i + 1] = 0x07;
  }
}
namespace {
const StateReset textScreenReset(StateFloor::kPorts, ResetTextScreen);
}  // namespace

}  // namespace qor
