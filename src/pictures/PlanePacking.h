#pragma once
// Rows of pixel indices (a byte each) packed into the bit planes of the
// 16-colour modes: the first pixel of every eight in bit 7, a last partial
// byte with its remaining low bits 0.
#include <cstdint>

namespace qor {

// Bit 0 of each pixel: the one plane of a 2-colour picture.
void PackPlane(const uint8_t* pixels, uint16_t width, uint8_t* out);

// Bits 0 to 3 of each pixel into planes[0] to planes[3], in one pass.
void PackFourPlanes(const uint8_t* pixels, uint16_t width, uint8_t* const planes[4]);

// Both without vector instructions (what runs where AVX2 is missing).
void PackPlanePortable(const uint8_t* pixels, uint16_t width, uint8_t* out);
void PackFourPlanesPortable(const uint8_t* pixels, uint16_t width, uint8_t* const planes[4]);

}  // namespace qor
