#include "pictures/PlanePacking.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace qor {

namespace {

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Bit k of eight pixels (one byte each, the first lowest) as one plane byte,
// the first pixel in bit 7: the eight bits are gathered by one multiplication.
inline uint8_t PlaneByte(uint64_t eight, int k) {
  return static_cast<uint8_t>((((eight >> k) & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56);
}

// Pixels [from, width) of the planes `count` (1 or 4), from a multiple of 8 on.
void PackRest(const uint8_t* pixels, int from, uint16_t width, uint8_t* const planes[], int count) {
  const int whole = width / 8;
  for (int i = from / 8; i < whole; ++i) {
    const uint64_t eight = Load64(pixels + static_cast<size_t>(i) * 8);
    for (int p = 0; p < count; ++p) planes[p][i] = PlaneByte(eight, p);
  }
  if (width % 8u) {
    for (int p = 0; p < count; ++p) planes[p][whole] = 0;
    for (int x = whole * 8; x < width; ++x)
      for (int p = 0; p < count; ++p)
        if ((pixels[x] >> p) & 1) planes[p][x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define QOR_PLANE_PACKING_AVX2 1
// 32 pixels per step: their bytes reversed within each eight, so that the
// sign bits taken at once (after shifting bit k up) are four plane bytes.
// Returns the pixels done (a multiple of 32).
[[gnu::target("avx2")]] int PackAvx2(const uint8_t* pixels, uint16_t width, uint8_t* const planes[], int count) {
  const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,  //
                                           7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
  const int steps = width / 32;
  for (int s = 0; s < steps; ++s) {
    const __m256i v = _mm256_shuffle_epi8(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + static_cast<size_t>(s) * 32)), reverse);
    // Bit 7 - k up into bit 7 of each byte: a 16-bit shift moves no other bit there.
    uint32_t bits[4];
    bits[0] = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(v, 7)));
    if (count == 4) {
      bits[1] = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(v, 6)));
      bits[2] = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(v, 5)));
      bits[3] = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(v, 4)));
    }
    for (int p = 0; p < count; ++p) std::memcpy(planes[p] + static_cast<size_t>(s) * 4, &bits[p], 4);
  }
  return steps * 32;
}
#endif

void Pack(const uint8_t* pixels, uint16_t width, uint8_t* const planes[], int count) {
  int done = 0;
#ifdef QOR_PLANE_PACKING_AVX2
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) done = PackAvx2(pixels, width, planes, count);
#endif
  PackRest(pixels, done, width, planes, count);
}

}  // namespace

void PackPlane(const uint8_t* pixels, uint16_t width, uint8_t* out) {
  uint8_t* const planes[1] = {out};
  Pack(pixels, width, planes, 1);
}

void PackFourPlanes(const uint8_t* pixels, uint16_t width, uint8_t* const planes[4]) { Pack(pixels, width, planes, 4); }

void PackPlanePortable(const uint8_t* pixels, uint16_t width, uint8_t* out) {
  uint8_t* const planes[1] = {out};
  PackRest(pixels, 0, width, planes, 1);
}

void PackFourPlanesPortable(const uint8_t* pixels, uint16_t width, uint8_t* const planes[4]) {
  PackRest(pixels, 0, width, planes, 4);
}

}  // namespace qor
