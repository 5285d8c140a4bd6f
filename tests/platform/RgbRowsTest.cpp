// Planar and linear rows to RGB, on every path of instructions (AVX-512,
// AVX2, none) the processor has: each pixel's value from its bit in the four
// planes (or its byte) through the colours, for any width, rows whose planes
// differ and rows where they are the same, and not a byte written beyond the
// rows.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/machine/RgbRows.h"

namespace qor {
namespace {

// Every path the processor has, from the best down to none.
constexpr RgbInstructions kPaths[] = {RgbInstructions::kAvx512, RgbInstructions::kAvx2, RgbInstructions::kPortable};

// Rows whose planes all differ, are all the same, or are the same but for
// one byte (at a different place in each row), on every path; rows given as
// one plane for four the same.
TEST(RgbRowsTest, PlanarRowsShowEachPixelsValue) {
  uint8_t table[16][3];
  for (int v = 0; v < 16; ++v)
    for (int c = 0; c < 3; ++c) table[v][c] = static_cast<uint8_t>(v * 16 + c * 5 + 1);
  PlanarColours colours;
  MakePlanarColours(table, colours);
  uint32_t r = 9;
  auto next = [&r] { return static_cast<uint8_t>((r = r * 1664525u + 1013904223u) >> 24); };
  enum class Planes { kDiffer, kSame, kSameButOneByte };
  for (int width : {1, 7, 8, 9, 31, 32, 33, 95, 100, 640}) {
    for (Planes kind : {Planes::kDiffer, Planes::kSame, Planes::kSameButOneByte}) {
      SCOPED_TRACE(::testing::Message() << "width " << width << ", planes " << static_cast<int>(kind));
      const int rows = 5;
      const size_t rowBytes = static_cast<size_t>(width + 7) / 8, stride = rowBytes + 3;
      std::vector<uint8_t> bits[4];
      for (auto& plane : bits) {
        plane.resize(stride * rows);
        for (auto& b : plane) b = next();
      }
      if (kind != Planes::kDiffer)
        for (int p = 1; p < 4; ++p) bits[p] = bits[0];
      if (kind == Planes::kSameButOneByte)
        for (size_t y = 0; y < rows; ++y) bits[1 + y % 3][y * stride + (rowBytes - 1) * y / (rows - 1)] ^= 0x10;
      const uint8_t* const planes[4] = {bits[0].data(), bits[1].data(), bits[2].data(), bits[3].data()};
      const size_t bytes = static_cast<size_t>(width) * rows * 3;
      std::vector<uint8_t> expected(bytes);
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
          int value = 0;
          for (int p = 0; p < 4; ++p) value |= ((planes[p][y * stride + x / 8] >> (7 - x % 8)) & 1) << p;
          std::memcpy(&expected[(static_cast<size_t>(y) * width + x) * 3], table[value], 3);
        }
      auto check = [&](const char* path, auto convert) {
        SCOPED_TRACE(path);
        std::vector<uint8_t> out(bytes + 16, 0xA5);
        convert(out.data());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + static_cast<long>(bytes), out.end()),
                  std::vector<uint8_t>(16, 0xA5));
      };
      for (RgbInstructions path : kPaths) {
        LimitRgbInstructions(path);
        check("four planes", [&](uint8_t* out) { PlanarRowsToRgb(planes, stride, width, rows, colours, out); });
        if (kind == Planes::kSame)
          check("one plane", [&](uint8_t* out) { AlikePlanarRowsToRgb(planes[0], stride, width, rows, colours, out); });
      }
      LimitRgbInstructions(RgbInstructions::kAvx512);
      check("portable", [&](uint8_t* out) { PlanarRowsToRgbPortable(planes, stride, width, rows, colours, out); });
    }
  }
}

TEST(RgbRowsTest, LinearRowsShowEachPixelsColour) {
  uint64_t rgb[256];
  for (int v = 0; v < 256; ++v)
    rgb[v] = static_cast<uint64_t>(v ^ 0x5A) | static_cast<uint64_t>(255 - v) << 8 |
             static_cast<uint64_t>((v * 7) & 255) << 16;
  uint32_t r = 3;
  for (int width : {1, 7, 8, 63, 64, 65, 130, 320}) {
    SCOPED_TRACE(::testing::Message() << "width " << width);
    const int rows = 4;
    const size_t stride = static_cast<size_t>(width) + 5;
    std::vector<uint8_t> values(stride * rows);
    for (auto& v : values) v = static_cast<uint8_t>((r = r * 1664525u + 1013904223u) >> 24);
    const size_t bytes = static_cast<size_t>(width) * rows * 3;
    std::vector<uint8_t> expected(bytes);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < width; ++x)
        std::memcpy(&expected[(static_cast<size_t>(y) * width + x) * 3], &rgb[values[y * stride + x]], 3);
    for (RgbInstructions path : kPaths)
      for (auto convert : {LinearRowsToRgb, LinearRowsToRgbPortable}) {
        LimitRgbInstructions(path);
        std::vector<uint8_t> out(bytes + 16, 0xA5);
        convert(values.data(), stride, width, rows, rgb, out.data());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + static_cast<long>(bytes), out.end()),
                  std::vector<uint8_t>(16, 0xA5));
      }
    LimitRgbInstructions(RgbInstructions::kAvx512);
  }
}

}  // namespace
}  // namespace qor
