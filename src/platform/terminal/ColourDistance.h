#pragma once
// How far apart two colours look: the weighted ("red mean") RGB distance,
// a cheap stand-in for a perceptual one that weighs green most and red and
// blue by how bright the red is.
#include <cstdint>

namespace qor {

// Colours as 0xRRGGBB.
inline int32_t PerceivedDistance(uint32_t a, uint32_t b) {
  const int32_t ra = static_cast<int32_t>(a >> 16 & 255), rb = static_cast<int32_t>(b >> 16 & 255);
  const int32_t dr = ra - rb;
  const int32_t dg = static_cast<int32_t>(a >> 8 & 255) - static_cast<int32_t>(b >> 8 & 255);
  const int32_t db = static_cast<int32_t>(a & 255) - static_cast<int32_t>(b & 255);
  const int32_t redMean = (ra + rb) / 2;
  return (((512 + redMean) * dr * dr) >> 8) + 4 * dg * dg + (((767 - redMean) * db * db) >> 8);
}

}  // namespace qor
