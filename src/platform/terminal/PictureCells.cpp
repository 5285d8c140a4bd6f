/*
 * Works out which cells the crosshair covers and compares them with what was last shown, so that
 * picture methods resend little. The remembered state changes only through Remember and Forget;
 * SendChanges calls Remember after sending, because it still needs the old cells.
 */
#include "platform/terminal/PictureCells.h"

#include <algorithm>

namespace qor {

CellRect CrosshairTrack::CellsOf(const GraphicsFrame& f) {
  CellRect r;
  if (!f.crosshairDrawn || f.width <= 0 || f.height <= 0) return r;
  // With a width of 320 and the centre at 160, pixels 152 to 168 give columns 38 to 42.
  const int x0 = std::max(0, f.crosshairX - 8), x1 = std::min(f.width - 1, f.crosshairX + 8);
  const int y0 = std::max(0, f.crosshairY - 8), y1 = std::min(f.height - 1, f.crosshairY + 8);
  r.c0 = x0 * kPictureColumns / f.width;
  r.c1 = x1 * kPictureColumns / f.width;
  r.r0 = y0 * kPictureRows / f.height;
  r.r1 = y1 * kPictureRows / f.height;
  return r;
}

bool CrosshairTrack::Moved(const GraphicsFrame& f, const CellRect& cells) const {
  return f.crosshairX != x_ || f.crosshairY != y_ || cells.Empty() != cells_.Empty();
}

void CrosshairTrack::Remember(const GraphicsFrame& f, const CellRect& cells) {
  cells_ = cells;
  x_ = f.crosshairX;
  y_ = f.crosshairY;
}

void CrosshairTrack::Forget() {
  cells_ = CellRect{};
  x_ = y_ = -1;
}

void CrosshairTrack::SendChanges(const GraphicsFrame& f, bool whole, const std::function<void(const CellRect&)>& send) {
  const CellRect r = CellsOf(f);
  if (whole) {
    send(CellRect{0, 0, kPictureColumns - 1, kPictureRows - 1});
  } else if (Moved(f, r)) {
    // The old cells are sent from the current frame too, which wipes the cross from them.
    if (!cells_.Empty()) send(cells_);
    if (!r.Empty()) send(r);
  }
  Remember(f, r);
}

}  // namespace qor
