/*
 * Hands picture frames to one picture method and tracks what covers the terminal in two flags, one
 * for a picture and one for the size notice. Invalidate clears both, so the next Present clears
 * the terminal where needed and sends a whole frame. SetPlacement ends the same way, since a moved
 * screen makes everything already sent useless.
 */
#include "platform/terminal/TerminalGraphics.h"

#include <string>

#include "platform/terminal/PictureCells.h"

namespace qor {

TerminalGraphics::TerminalGraphics(GraphicsMethod method, const TerminalCapabilities& caps, Writer write,
                                   const PictureEnvironment& env)
    : method_(MakePictureMethod(method, caps, env)), colours_(ChooseSymbolTerminal(env).colours) {
  surface_.cellWidth = caps.cellWidth;
  surface_.cellHeight = caps.cellHeight;
  surface_.write = std::move(write);
}

void TerminalGraphics::SetPlacement(const ScreenPlacement& placement, int cellWidth, int cellHeight) {
  surface_.placement = placement;
  if (cellWidth > 0 && cellHeight > 0) {
    surface_.cellWidth = cellWidth;
    surface_.cellHeight = cellHeight;
  }
  Invalidate();
}

std::string TerminalGraphics::BorderFill(const GraphicsFrame& f) const {
  // Around the centred screen: the picture's border colour.
  if (surface_.placement.columns <= kPictureColumns && surface_.placement.rows <= kPictureRows) return {};
  const uint32_t border =
      static_cast<uint32_t>(f.border[0]) << 16 | static_cast<uint32_t>(f.border[1]) << 8 | f.border[2];
  // The erase paints in the background colour just set; a border of 0x55, 0x00, 0xAA is passed on
  // as 0x5500AA.
  return "\x1b[0;" + ColourParameter(border, true, colours_) + "m\x1b[2J\x1b[0m";
}

void TerminalGraphics::Present(const GraphicsFrame& f) {
  if (!pictureOnScreen_ && pause_) pause_(true);
  if (!surface_.placement.fits) {
    // The notice stands in for the picture until the terminal is large enough.
    if (!noticeShown_ && notice_) notice_();
    noticeShown_ = true;
    // Counting the notice as a picture stops the pause call from repeating with each frame and
    // lets Remove end the pause.
    pictureOnScreen_ = true;
    method_->Forget();
    return;
  }
  const bool whole = f.pictureChanged || !pictureOnScreen_;
  if (whole && (!pictureOnScreen_ || noticeShown_)) {
    std::string clear = BorderFill(f);
    if (clear.empty() && method_->TextShowsOverImages()) clear = "\x1b[0m\x1b[2J";  // the text goes first
    if (!clear.empty()) surface_.write(clear);
  }
  noticeShown_ = false;
  method_->Present(f, whole, surface_);
  pictureOnScreen_ = true;
}

void TerminalGraphics::Remove() {
  if (!pictureOnScreen_) return;
  surface_.write(method_->RemoveBytes());
  // The flags are reset before the callback, which may draw the text at once.
  Invalidate();
  if (pause_) pause_(false);
}

void TerminalGraphics::Invalidate() {
  pictureOnScreen_ = false;
  noticeShown_ = false;
  method_->Forget();
}

}  // namespace qor
