#pragma once
// Rows of display memory converted to RGB (3 bytes a pixel) in bulk, for a
// presenter: a planar row from one byte of each of the four planes per eight
// pixels, a linear row from one byte per pixel.
#include <cstddef>
#include <cstdint>

namespace qor {

// The colours of the 16 pixel values of a planar frame, in the forms the
// conversions look them up in.
struct PlanarColours {
  uint8_t rgb[16][3];
  uint64_t pairs[256];                   // values a | b << 4: a's RGB then b's, 6 bytes
  alignas(16) uint8_t component[3][16];  // component c of each value
  alignas(16) uint8_t repeated[2][48];   // values 0 and 15: their RGB 16 times
};
void MakePlanarColours(const uint8_t table[16][3], PlanarColours& colours);

// The instructions the conversions below use: the best the processor has
// (AVX-512 with byte permutes and bit shuffles, else AVX2, else none), at
// most the limit given here (the best by default), so that every path can
// be tried on one machine.
enum class RgbInstructions : uint8_t { kPortable, kAvx2, kAvx512 };
void LimitRgbInstructions(RgbInstructions most);

// `rows` rows of `width` pixels: row y's bits at planes[p][y * stride ..], the
// first pixel of a byte in bit 7; its RGB at out + y * width * 3.
void PlanarRowsToRgb(const uint8_t* const planes[4], size_t stride, int width, int rows, const PlanarColours& colours,
                     uint8_t* out);
// The same for rows whose four planes hold the same bits, given once (every
// pixel value 0 or 15).
void AlikePlanarRowsToRgb(const uint8_t* plane, size_t stride, int width, int rows, const PlanarColours& colours,
                          uint8_t* out);
// The same without vector instructions (what runs where AVX2 is missing).
void PlanarRowsToRgbPortable(const uint8_t* const planes[4], size_t stride, int width, int rows,
                             const PlanarColours& colours, uint8_t* out);

// `width` pixels of one byte each, through rgb (red in the low byte).
void LinearRowToRgb(const uint8_t* values, int width, const uint64_t rgb[256], uint8_t* out);
// `rows` such rows, row y's values at values + y * stride, its RGB at
// out + y * width * 3; 64 pixels a step where the processor has AVX-512
// byte permutes (VBMI).
void LinearRowsToRgb(const uint8_t* values, size_t stride, int width, int rows, const uint64_t rgb[256], uint8_t* out);
// The same without vector instructions.
void LinearRowsToRgbPortable(const uint8_t* values, size_t stride, int width, int rows, const uint64_t rgb[256],
                             uint8_t* out);

}  // namespace qor
