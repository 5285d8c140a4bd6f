// Bytes the real program sends to the terminal: for its start-up screen and
// for a change of a few cells (the menu bar's first title highlighted by F9,
// then taken back by ESC). The peer is a naive full redraw of the same
// screen: a cursor move per row, a colour escape and the glyph per cell.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "PtyTerminal.h"

namespace {

using qor::e2e::PtyTerminal;

int Ansi(const qor::e2e::CellColour& c, bool background) {
  const int base = background ? 40 : 30;
  if (!c.indexed || c.index < 0) return base + 9;
  return c.index < 8 ? base + c.index : base + 60 + (c.index - 8);
}

size_t NaiveRedraw(const PtyTerminal& t) {
  size_t bytes = 0;
  for (int r = 0; r < 25; ++r) {
    bytes += std::snprintf(nullptr, 0, "\x1b[%d;1H", r + 1);
    const std::string row = t.Row(r);
    // Glyph bytes of the row (blanks beyond its end are one byte each).
    size_t glyphs = 0, cells = 0;
    for (size_t i = 0; i < row.size(); ++i)
      if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++cells;
    glyphs = row.size() + (80 - cells);
    bytes += glyphs;
    for (int c = 0; c < 80; ++c)
      bytes +=
          std::snprintf(nullptr, 0, "\x1b[%d;%dm", Ansi(t.Foreground(c, r), false), Ansi(t.Background(c, r), true));
  }
  return bytes;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/qor-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string dir = pattern;
  FILE* f = std::fopen((dir + "/BENCH.TXT").c_str(), "wb");
  if (!f) return 1;
  for (int i = 1; i <= 40; ++i)
    std::fprintf(f, "Zeile %d des Textes: Die Seite zeigt zwanzig Zeilen zu je achtzig Spalten.\r\n", i);
  std::fclose(f);

  PtyTerminal t;
  if (!t.Start({QOR_BINARY, "BENCH.TXT"}, qor::e2e::kTerminalEnvironment, dir)) return 1;
  if (!t.WaitForText("Zeile 1 des Textes", 5000)) {
    std::fprintf(stderr, "the program did not show the document\n");
    return 1;
  }
  const size_t startup = t.Settle();
  const size_t naive = NaiveRedraw(t);
  t.Type("\x1b[20~");  // F9: the first menu title highlighted
  const size_t highlighted = t.Settle();
  t.Type("\x1b");  // ESC: back to plain
  const size_t back = t.Settle();
  t.Type("\x1b[21~J");
  t.WaitForExit(3000);

  std::printf("  start-up screen: %6zu bytes (queries and modes included)   naive full redraw: %6zu bytes\n", startup,
              naive);
  std::printf("  F9 highlight:    %6zu bytes   ESC back: %zu bytes          naive full redraw: %6zu bytes\n",
              highlighted - startup, back - highlighted, naive);
  unlink((dir + "/BENCH.TXT").c_str());
  unlink((dir + "/QOR.SET").c_str());
  unlink((dir + "/QOR.COL").c_str());
  rmdir(dir.c_str());
  return 0;
}
