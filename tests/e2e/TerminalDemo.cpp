// A small program on the terminal back end alone, for the end-to-end tests
// of the back end: it shows every code page 437 glyph and a coloured title,
// and writes what each poll brought. F10 ends it.
#include <cstdio>
#include <cstring>

#include "platform/TextScreen.h"
#include "platform/terminal/TerminalConsole.h"

namespace {

void Write(qor::TextScreen& s, int x, int y, const char* text, uint8_t attribute) {
  for (int i = 0; text[i] && x + i < qor::kScreenColumns; ++i) {
    s.cells[qor::CellOffset(x + i, y)] = static_cast<uint8_t>(text[i]);
    s.cells[qor::CellOffset(x + i, y) + 1] = attribute;
  }
}

}  // namespace

int main() {
  qor::TerminalOptions options;
  auto console = qor::CreateTerminalConsole(options);
  if (!console) return 2;
  qor::TextScreen screen;
  for (int i = 0; i < qor::kScreenBytes; i += 2) {
    screen.cells[i] = ' ';
    screen.cells[i + 1] = 0x07;
  }
  Write(screen, 0, 0, "QOR Terminal-Test", 0x1E);
  for (int b = 0; b < 256; ++b) {
    screen.cells[qor::CellOffset(b % 64, 2 + b / 64)] = static_cast<uint8_t>(b);
    screen.cells[qor::CellOffset(b % 64, 2 + b / 64) + 1] = 0x07;
  }
  Write(screen, 0, 7, "Hintergrund", 0xC0);
  for (;;) {
    console->PresentText(screen);
    qor::PollFrame f;
    if (!console->NextFrame(f)) {
      console->WaitForInput(10);
      continue;
    }
    char line[81];
    if (f.keyCount > 0) {
      if (f.keyCount == 2 && f.keyBytes[1] == 0x44) break;  // F10
      std::snprintf(line, sizeof line, "Taste: c=%02X s=%02X shift=%02X rad=%d      ", f.keyBytes[0], f.keyBytes[1],
                    f.shiftState, f.fromWheel ? 1 : 0);
      Write(screen, 0, 10, line, 0x07);
    } else if (!f.mouseValid) {
      std::snprintf(line, sizeof line, "Umschalt: %02X      ", f.shiftState);
      Write(screen, 0, 12, line, 0x07);
    }
    if (f.mouseValid) {
      std::snprintf(line, sizeof line, "Maus: %d,%d Tasten %d      ", f.cellX, f.cellY, f.buttons);
      Write(screen, 0, 11, line, 0x07);
    }
  }
  console->Shutdown();
  return 0;
}
