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
  const bool pixelsKnown = caps.cellWidth > 0 && caps.cellHeight > 0;
  if (caps.sixel && pixelsKnown) return GraphicsMethod::kSixel;
  if (caps.version.find("iTerm2") != std::string::npos || caps.version.find("WezTerm") != std::string::npos)
    return GraphicsMethod::kIterm2;
  return GraphicsMethod::kBlocks;
}

std::unique_ptr<PictureMethod> MakePictureMethod(GraphicsMethod method, const TerminalCapabilities& caps,
                                                 SymbolColours symbols) {
  switch (method) {
    case GraphicsMethod::kKitty: return std::make_unique<KittyPictures>();
    case GraphicsMethod::kSixel:
      return std::make_unique<SixelPictures>(SixelRegistersFor(caps.colourRegisters, caps.version));
    case GraphicsMethod::kIterm2: return std::make_unique<ItermPictures>();
    case GraphicsMethod::kBlocks: break;
  }
  return std::make_unique<BlockPictures>(symbols);
}

SymbolColours ChooseSymbolColours(const ColourEnvironment& env) {
  std::string colorTerm = env.colorTerm;
  for (char& c : colorTerm) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (colorTerm == "truecolor" || colorTerm == "24bit" || env.insideTmux) return SymbolColours::kDirect;
  if (env.insideScreen || env.term.rfind("screen", 0) == 0)
    return env.terminfoColours >= 256 ? SymbolColours::k256 : SymbolColours::k16;
  if (env.term == "linux") return SymbolColours::k16;
  return SymbolColours::kDirect;
}

}  // namespace qor
