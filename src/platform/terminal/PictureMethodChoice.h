#pragma once
// Which picture method a terminal gets, from what it answered at start-up,
// and the method made for it. A new method is a file of its own, a case
// here and a test.
#include <cstdint>
#include <memory>

#include "platform/terminal/PictureMethod.h"
#include "platform/terminal/TerminalSession.h"

namespace qor {

enum class GraphicsMethod : uint8_t { kKitty, kSixel, kIterm2, kBlocks };

// insideTmux: TMUX is set (a hint; XTVERSION is the evidence).
GraphicsMethod ChooseGraphicsMethod(const TerminalCapabilities& caps, bool insideTmux);
std::unique_ptr<PictureMethod> MakePictureMethod(GraphicsMethod method, const TerminalCapabilities& caps);

}  // namespace qor
