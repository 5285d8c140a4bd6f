/*
 * Shows a frame as inline PNG images, resending only the cells around the crosshair unless the
 * whole picture is due. CrosshairTrack picks the rectangles; each is cut from f.shown, encoded and
 * written at its own cursor position.
 */
#include "platform/terminal/ItermPictures.h"

#include <vector>

#include "platform/terminal/Base64.h"
#include "platform/terminal/PictureScaling.h"
#include "platform/terminal/PngImage.h"

namespace qor {

std::string ItermImage(const uint8_t* rgb, int width, int height, int columns, int rows) {
  const std::vector<uint8_t> png = PngImage(rgb, width, height);
  // The size is that of the PNG before Base64; width and height without a unit count cells.
  return "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) + ";width=" + std::to_string(columns) +
         ";height=" + std::to_string(rows) + ";preserveAspectRatio=0:" + Base64(png.data(), png.size()) + "\x07";
}

void ItermPictures::Present(const GraphicsFrame& f, bool whole, const PictureSurface& surface) {
  crosshair_.SendChanges(f, whole, [&](const CellRect& r) {
    // The right edge is the next cell's first pixel, so adjoining rectangles neither overlap nor
    // leave a gap.
    const int px0 = CellEdge(r.c0, f.width, kPictureColumns), px1 = CellEdge(r.c1 + 1, f.width, kPictureColumns);
    const int py0 = CellEdge(r.r0, f.height, kPictureRows), py1 = CellEdge(r.r1 + 1, f.height, kPictureRows);
    const int columns = r.c1 - r.c0 + 1, rows = r.r1 - r.r0 + 1;
    const auto cut = CutAndScale(f.shown.data(), f.width, f.height, px0, py0, px1, py1, px1 - px0, py1 - py0);
    surface.write(surface.Cursor(r.r0, r.c0) + ItermImage(cut.data(), px1 - px0, py1 - py0, columns, rows));
  });
}

}  // namespace qor
