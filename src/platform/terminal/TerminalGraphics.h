#pragma once
// Pictures on a real terminal: the presenter shows each frame by the method
// chosen for the terminal (PictureMethodChoice), clears the terminal before
// a picture, paints the border around a centred screen and shows the
// too-small notice instead of a picture where the screen does not fit.
#include <functional>
#include <memory>
#include <string_view>

#include "platform/GraphicsPresenter.h"
#include "platform/terminal/PictureMethod.h"
#include "platform/terminal/PictureMethodChoice.h"
#include "platform/terminal/ScreenPlacement.h"
#include "platform/terminal/TerminalSession.h"

namespace qor {

class TerminalGraphics : public GraphicsPresenter {
 public:
  using Writer = std::function<void(std::string_view)>;
  TerminalGraphics(GraphicsMethod method, const TerminalCapabilities& caps, Writer write,
                   const PictureEnvironment& env = {});
  void Present(const GraphicsFrame& frame) override;
  void Remove() override;
  // Told true when a picture starts to cover the text, false when it is gone
  // (the text is then to be drawn again in full).
  void SetTextPause(std::function<void(bool)> pause) { pause_ = std::move(pause); }
  // After a resize or anything else that spoilt the terminal: the next
  // frame is sent whole.
  void Invalidate();
  // Where the screen sits on the terminal, and the cell size (a resize).
  void SetPlacement(const ScreenPlacement& placement, int cellWidth, int cellHeight);
  // Called instead of showing the picture while the terminal is too small.
  void SetSizeNotice(std::function<void()> notice) { notice_ = std::move(notice); }

 private:
  std::string BorderFill(const GraphicsFrame& f) const;

  std::unique_ptr<PictureMethod> method_;
  SymbolColours colours_;  // for the border
  PictureSurface surface_;
  std::function<void(bool)> pause_;
  std::function<void()> notice_;
  bool noticeShown_ = false;
  bool pictureOnScreen_ = false;
};

}  // namespace qor
