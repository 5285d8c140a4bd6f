#pragma once
// Nearest-neighbour scaling of RGB frames: every output pixel is one of the
// input's, so no colours are invented.
#include <cstdint>
#include <vector>

namespace qor {

std::vector<uint8_t> ScaleNearest(const uint8_t* rgb, int width, int height, int toWidth, int toHeight);
// A rectangle of a frame, scaled (nearest) to the given size.
std::vector<uint8_t> CutAndScale(const uint8_t* rgb, int width, int height, int x0, int y0, int x1, int y1, int toWidth,
                                 int toHeight);
// Part of the whole frame scaled to toWidth x toHeight: the pixels
// [x0, x1) x [y0, y1) of the scaled frame written into scaled, each exactly
// as scaling the whole frame would make it (a patch has no seams).
void ScaleRegionInto(const uint8_t* rgb, int width, int height, uint8_t* scaled, int toWidth, int toHeight, int x0,
                     int y0, int x1, int y1);

}  // namespace qor
