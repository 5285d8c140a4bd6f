/*
 * Picks how pictures are shown from the terminal's answers and the environment, and builds the
 * object that does it. ChooseGraphicsMethod tests in order of preference and ends at block
 * symbols; MakePictureMethod then works out the settings that the sixel and block methods need.
 */
#include "platform/terminal/PictureMethodChoice.h"

#include <cctype>

#include "platform/terminal/BlockPictures.h"
#include "platform/terminal/ItermPictures.h"
#include "platform/terminal/KittyPictures.h"
#include "platform/terminal/SixelPictures.h"

namespace qor {

GraphicsMethod ChooseGraphicsMethod(const TerminalCapabilities& caps, bool insideTmux) {
  // tmux passes no graphics protocol through by default: symbols it is.
  if (caps.version.rfind("tmux", 0) == 0 || insideTmux) return GraphicsMethod::kBlocks;
  if (caps.kittyGraphics) return GraphicsMethod::kKitty;
  // Sixel images are sized in pixels as cells times cell size, so without a known cell size there
  // is nothing to scale to.
  const bool pixelsKnown = caps.cellWidth > 0 && caps.cellHeight > 0;
  if (caps.sixel && pixelsKnown) return GraphicsMethod::kSixel;
  if (caps.version.find("iTerm2") != std::string::npos || caps.version.find("WezTerm") != std::string::npos)
    return GraphicsMethod::kIterm2;
  return GraphicsMethod::kBlocks;
}

std::unique_ptr<PictureMethod> MakePictureMethod(GraphicsMethod method, const TerminalCapabilities& caps,
                                                 const PictureEnvironment& env) {
  switch (method) {
    case GraphicsMethod::kKitty: return std::make_unique<KittyPictures>();
    case GraphicsMethod::kSixel:
      return std::make_unique<SixelPictures>(SixelRegistersFor(caps.colourRegisters, caps.version),
                                             SixelTransparent(caps, env),
                                             SixelLastRowFor(caps.sixelCursorRight, caps.version));
    case GraphicsMethod::kIterm2: return std::make_unique<ItermPictures>();
    // Blocks leave the switch for the return below, which also catches a value outside the enum,
    // so the result is never null.
    case GraphicsMethod::kBlocks: break;
  }
  return std::make_unique<BlockPictures>(ChooseSymbolTerminal(env));
}

bool SixelTransparent(const TerminalCapabilities& caps, const PictureEnvironment& env) {
  return !env.mlterm && env.term.rfind("mlterm", 0) != 0 && caps.version.rfind("mlterm", 0) != 0;
}

SymbolTerminal ChooseSymbolTerminal(const PictureEnvironment& env) {
  std::string colorTerm = env.colorTerm;
  // The cast matters: std::tolower is undefined for negative values, which a plain char may hold.
  for (char& c : colorTerm) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool screen = !env.insideTmux && (env.insideScreen || env.term.rfind("screen", 0) == 0);
  SymbolTerminal t;
  t.erasesInColour = !screen;
  // Tested before the screen case, so COLORTERM wins over the terminfo count; erasesInColour is
  // already set and stays false inside screen.
  if (colorTerm == "truecolor" || colorTerm == "24bit" || env.insideTmux) return t;
  if (screen)
    t.colours = env.terminfoColours >= 256 ? SymbolColours::k256 : SymbolColours::k16;
  else if (env.term == "linux")
    t.colours = SymbolColours::k16;
  return t;
}

}  // namespace qor
