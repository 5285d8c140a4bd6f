// Rows of pixel indices into bit planes, with vector instructions and
// without: bit p of pixel x in bit 7 - x % 8 of byte x / 8 of plane p, the
// rest of a last partial byte 0, and nothing written after the row's bytes.
#include <gtest/gtest.h>

#include <vector>

#include "pictures/PlanePacking.h"

namespace qor {
namespace {

TEST(PlanePackingTest, EachPixelsBitsGoToTheirPlanes) {
  uint32_t r = 3;
  for (uint16_t width : std::initializer_list<uint16_t>{1, 5, 8, 9, 31, 32, 33, 63, 64, 65, 100, 320, 640}) {
    SCOPED_TRACE(width);
    std::vector<uint8_t> pixels(width);
    for (auto& p : pixels) p = static_cast<uint8_t>((r = r * 1664525u + 1013904223u) >> 24);  // all eight bits
    const size_t bytes = (width + 7u) / 8u;
    std::vector<uint8_t> expected[4];
    for (int p = 0; p < 4; ++p) {
      expected[p].assign(bytes + 4, 0xA5);
      for (size_t i = 0; i < bytes; ++i) expected[p][i] = 0;
      for (uint16_t x = 0; x < width; ++x)
        if ((pixels[x] >> p) & 1) expected[p][x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    for (auto pack : {PackFourPlanes, PackFourPlanesPortable}) {
      std::vector<uint8_t> planes[4];
      for (auto& plane : planes) plane.assign(bytes + 4, 0xA5);
      uint8_t* const out[4] = {planes[0].data(), planes[1].data(), planes[2].data(), planes[3].data()};
      pack(pixels.data(), width, out);
      for (int p = 0; p < 4; ++p) EXPECT_EQ(planes[p], expected[p]) << "plane " << p;
    }
    for (auto pack : {PackPlane, PackPlanePortable}) {
      std::vector<uint8_t> plane(bytes + 4, 0xA5);
      pack(pixels.data(), width, plane.data());
      EXPECT_EQ(plane, expected[0]);
    }
  }
}

}  // namespace
}  // namespace qor
