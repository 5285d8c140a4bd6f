#include "platform/TextScreen.h"

namespace qor {
namespace {
TextScreen screen;
}

TextScreen& ActiveTextScreen() { return screen; }

void ResetTextScreen() {
  screen = TextScreen{};
  for (int i = 0; i < kScreenBytes; i += 2) {
    screen.cells[i] = ' ';
    screen.cells[i + 1] = 0x07;
  }
}

}  // namespace qor
