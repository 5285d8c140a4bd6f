// Bytes a full picture costs in Unicode block symbols (tmux, plain xterm):
// the real program in a pseudo-terminal with TMUX set, the demo's four
// pictures opened one after the other; each figure is what the terminal is
// sent from the Enter that opens the picture until the output settles.
// bench/blocks.sh prints chafa's bytes for the same pictures beside them.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "PtyTerminal.h"

namespace {

using qor::e2e::PtyTerminal;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_blocks DEMO_DIR\n");
    return 2;
  }
  std::vector<std::string> env = qor::e2e::kTerminalEnvironment;
  env.push_back("TMUX=/tmp/bench,1,0");  // the terminal is taken for tmux: symbols
  env.push_back("COLORTERM=truecolor");
  PtyTerminal t;
  if (!t.Start({QOR_BINARY, "QOR.ZXT"}, env, argv[1])) return 1;
  if (!t.WaitForText("Inhalt", 5000)) {
    std::fprintf(stderr, "the demo did not start\n");
    return 1;
  }
  t.Settle();
  // The main text's sixth link leads to the pictures.
  t.Type("\t\t\t\t\t\r");
  if (!t.WaitForText("Bilder und ihre hei", 3000)) {
    std::fprintf(stderr, "the pictures' text did not come\n");
    return 1;
  }
  t.Settle();
  const char* names[] = {"KARTE", "SCHIRM", "STREIFEN", "PALETTE"};
  for (int i = 0; i < 4; ++i) {
    const size_t before = t.Settle();
    t.Type("\r");
    const size_t after = t.Settle();
    std::printf("%s %zu\n", names[i], after - before);
    t.Type("\x1b");  // back to the text, the picture's link selected again
    t.Settle();
    t.Type("\t");  // the next picture's link
    t.Settle();
  }
  t.Type("\x1b[21~J");
  t.WaitForExit(3000);
  return 0;
}
