#pragma once
// Which picture method a terminal gets, from what it answered at start-up,
// and the method made for it. A new method is a file of its own, a case
// here and a test.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/terminal/BlockPictures.h"
#include "platform/terminal/PictureMethod.h"
#include "platform/terminal/TerminalSession.h"

namespace qor {

enum class GraphicsMethod : uint8_t { kKitty, kSixel, kIterm2, kBlocks };

// insideTmux: TMUX is set (a hint; XTVERSION is the evidence).
GraphicsMethod ChooseGraphicsMethod(const TerminalCapabilities& caps, bool insideTmux);
// What the environment says of the terminal, where its answers do not.
struct PictureEnvironment {
  std::string term;           // TERM
  std::string colorTerm;      // COLORTERM
  bool insideScreen = false;  // STY is set
  bool insideTmux = false;    // TMUX is set
  int terminfoColours = -1;   // the terminfo entry's "colors", -1 when unknown
  bool mlterm = false;        // MLTERM is set
};

std::unique_ptr<PictureMethod> MakePictureMethod(GraphicsMethod method, const TerminalCapabilities& caps,
                                                 const PictureEnvironment& env = {});
// How block symbols are drawn: in 24-bit colour, but inside GNU screen,
// which has none (TERM screen*, or STY set; tmux converts them itself),
// in the 256 where terminfo offers them, else 16; 16 on the Linux console.
// COLORTERM=truecolor or 24bit says 24-bit anywhere. GNU screen erases in
// its default colour, not the one in effect: there blanks are written.
SymbolTerminal ChooseSymbolTerminal(const PictureEnvironment& env);
// Pixels a sixel image leaves out keep what lies beneath: everywhere but
// in mlterm (TERM mlterm*, MLTERM set or its XTVERSION), which paints the
// whole rectangle of an image.
bool SixelTransparent(const TerminalCapabilities& caps, const PictureEnvironment& env);

}  // namespace qor
