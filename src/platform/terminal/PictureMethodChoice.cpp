#include "platform/terminal/PictureMethodChoice.h"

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

std::unique_ptr<PictureMethod> MakePictureMethod(GraphicsMethod method, const TerminalCapabilities& caps) {
  switch (method) {
    case GraphicsMethod::kKitty: return std::make_unique<KittyPictures>();
    case GraphicsMethod::kSixel:
      return std::make_unique<SixelPictures>(SixelRegistersFor(caps.colourRegisters, caps.version));
    case GraphicsMethod::kIterm2: return std::make_unique<ItermPictures>();
    case GraphicsMethod::kBlocks: break;
  }
  return std::make_unique<BlockPictures>();
}

}  // namespace qor
