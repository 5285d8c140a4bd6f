/*
 * Scales RGB pixels by copying the nearest source pixel, rounding down. CutAndScale returns a new
 * buffer for a cut rectangle, and ScaleNearest is the case where that is the whole frame;
 * ScaleRegionInto updates part of a buffer the caller owns.
 */
#include "platform/terminal/PictureScaling.h"

#include <algorithm>
#include <cstring>

namespace qor {

std::vector<uint8_t> ScaleNearest(const uint8_t* rgb, int width, int height, int toWidth, int toHeight) {
  return CutAndScale(rgb, width, height, 0, 0, width, height, toWidth, toHeight);
}

std::vector<uint8_t> CutAndScale(const uint8_t* rgb, int width, int height, int x0, int y0, int x1, int y1, int toWidth,
                                 int toHeight) {
  std::vector<uint8_t> out(static_cast<size_t>(std::max(toWidth, 0)) * std::max(toHeight, 0) * 3);
  // An empty source rectangle gives a black image of the size asked for, a target size of zero or
  // less an empty vector.
  if (toWidth <= 0 || toHeight <= 0 || x1 <= x0 || y1 <= y0) return out;
  for (int y = 0; y < toHeight; ++y) {
    const int sy = std::min(height - 1, y0 + static_cast<int>(static_cast<long>(y) * (y1 - y0) / toHeight));
    for (int x = 0; x < toWidth; ++x) {
      const int sx = std::min(width - 1, x0 + static_cast<int>(static_cast<long>(x) * (x1 - x0) / toWidth));
      std::memcpy(&out[(static_cast<size_t>(y) * toWidth + x) * 3], &rgb[(static_cast<size_t>(sy) * width + sx) * 3],
                  3);
    }
  }
  return out;
}

void ScaleRegionInto(const uint8_t* rgb, int width, int height, uint8_t* scaled, int toWidth, int toHeight, int x0,
                     int y0, int x1, int y1) {
  if (width <= 0 || height <= 0) return;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, toWidth);
  y1 = std::min(y1, toHeight);
  for (int y = y0; y < y1; ++y) {
    // Counted from the top of the whole scaled image, not of the patch: from 200 rows to 400, row
    // 101 reads source row 50 whatever y0 is.
    const int sy = std::min(height - 1, static_cast<int>(static_cast<long>(y) * height / toHeight));
    for (int x = x0; x < x1; ++x) {
      const int sx = std::min(width - 1, static_cast<int>(static_cast<long>(x) * width / toWidth));
      std::memcpy(&scaled[(static_cast<size_t>(y) * toWidth + x) * 3], &rgb[(static_cast<size_t>(sy) * width + sx) * 3],
                  3);
    }
  }
}

}  // namespace qor
