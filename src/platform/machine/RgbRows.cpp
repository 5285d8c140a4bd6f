#include "platform/machine/RgbRows.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace qor {

namespace {

inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// Byte i of kExpand[b] is bit 7 - i of b: one plane byte as the plane's bit
// of its eight pixels, the first pixel in the lowest byte.
constexpr auto kExpand = [] {
  std::array<uint64_t, 256> expand{};
  for (unsigned b = 0; b < 256; ++b)
    for (unsigned i = 0; i < 8; ++i) expand[b] |= static_cast<uint64_t>((b >> (7 - i)) & 1) << (8 * i);
  return expand;
}();

// The values of the eight pixels of one byte column of the planes, a byte each.
inline uint64_t EightValues(const uint8_t* const planes[4], size_t column) {
  return kExpand[planes[0][column]] | kExpand[planes[1][column]] << 1 | kExpand[planes[2][column]] << 2 |
         kExpand[planes[3][column]] << 3;
}

// The first `bytes` bytes at a, b, c and d are the same. Plain loads: masked
// vector loads (memcmp's tail) seem to wait for the stores of the rows before
// still in flight; a 640 x 480 two-colour frame took 12 us with them, 8.5
// without.
inline bool SameBytes(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d, size_t bytes) {
  uint64_t diff = 0;
  size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    uint64_t w, x, y, z;
    std::memcpy(&w, a + i, 8);
    std::memcpy(&x, b + i, 8);
    std::memcpy(&y, c + i, 8);
    std::memcpy(&z, d + i, 8);
    diff |= (w ^ x) | (w ^ y) | (w ^ z);
  }
  for (; i < bytes; ++i) diff |= static_cast<uint64_t>((a[i] ^ b[i]) | (a[i] ^ c[i]) | (a[i] ^ d[i]));
  return diff == 0;
}

// Pixels [from, width) of a planar row, from a multiple of 8 on: two pixels'
// RGB per look-up of their values as one byte.
void PlanarRest(const uint8_t* const planes[4], int from, int width, const PlanarColours& c, uint8_t* row) {
  const int groups = width / 8;
  for (int g = from / 8; g < groups; ++g) {
    const uint64_t v = EightValues(planes, static_cast<size_t>(g));
    const uint64_t w = v | v >> 4;  // byte 2j: value 2j low, value 2j + 1 high
    uint8_t* o = row + static_cast<size_t>(g) * 24;
    // Each store writes two bytes past its pair, which the next one covers;
    // the last pair of the row is copied exactly.
    Store64(o, c.pairs[w & 255]);
    Store64(o + 6, c.pairs[(w >> 16) & 255]);
    Store64(o + 12, c.pairs[(w >> 32) & 255]);
    if (g + 1 < groups || width % 8)
      Store64(o + 18, c.pairs[(w >> 48) & 255]);
    else
      std::memcpy(o + 18, &c.pairs[(w >> 48) & 255], 6);
  }
  if (width % 8) {
    const uint64_t v = EightValues(planes, static_cast<size_t>(groups));
    for (int x = groups * 8; x < width; ++x)
      std::memcpy(row + static_cast<size_t>(x) * 3, c.rgb[(v >> (8 * (x & 7))) & 15], 3);
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define QOR_RGB_ROWS_AVX2 1
#define QOR_AVX2 gnu::target("avx2"), gnu::always_inline

// Both 16-byte halves the same.
[[QOR_AVX2]] inline __m256i Twice(__m128i v) { return _mm256_broadcastsi128_si256(v); }

// What the 32-pixel steps need: the four columns' bytes spread over their
// pixels (each half holds 16 pixels: the four bytes are in both), the bit of
// each pixel, and where each output byte comes from.
struct Avx2Constants {
  __m256i spread, bit;
  __m256i part[3][3];  // 16-byte part j of 48: component c from pixel, or -1 for 0
  __m256i pixelOf[3];  // part j: the pixel of each byte
};

// Output byte j of the 48 of 16 pixels is component j % 3 of pixel j / 3.
[[QOR_AVX2]] inline Avx2Constants MakeAvx2Constants() {
  Avx2Constants k;
  k.spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                              2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  k.bit = _mm256_set1_epi64x(0x0102040810204080ll);  // pixel i: bit 7 - i
  k.part[0][0] = Twice(_mm_setr_epi8(0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1, 5));
  k.part[0][1] = Twice(_mm_setr_epi8(-1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1));
  k.part[0][2] = Twice(_mm_setr_epi8(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1));
  k.part[1][0] = Twice(_mm_setr_epi8(-1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10, -1));
  k.part[1][1] = Twice(_mm_setr_epi8(5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10));
  k.part[1][2] = Twice(_mm_setr_epi8(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1));
  k.part[2][0] = Twice(_mm_setr_epi8(-1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1, -1));
  k.part[2][1] = Twice(_mm_setr_epi8(-1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1));
  k.part[2][2] = Twice(_mm_setr_epi8(10, -1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15));
  k.pixelOf[0] = Twice(_mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5));
  k.pixelOf[1] = Twice(_mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10));
  k.pixelOf[2] = Twice(_mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15));
  return k;
}

// 0xFF for the pixels of four columns of a plane whose bit is set.
[[QOR_AVX2]] inline __m256i PlaneMask(const uint8_t* plane, int column, const Avx2Constants& k) {
  uint32_t four;
  std::memcpy(&four, plane + column, 4);
  const __m256i x = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(four)), k.spread);
  return _mm256_cmpeq_epi8(_mm256_and_si256(x, k.bit), k.bit);
}

// Part j of the 48 bytes of each half's 16 pixels from their components.
[[QOR_AVX2]] inline __m256i Part(__m256i r, __m256i g, __m256i b, const __m256i from[3]) {
  return _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(r, from[0]), _mm256_shuffle_epi8(g, from[1])),
                         _mm256_shuffle_epi8(b, from[2]));
}

// Three parts per half to 96 bytes in order.
[[QOR_AVX2]] inline void Store96(uint8_t* o, __m256i o0, __m256i o1, __m256i o2) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_permute2x128_si256(o0, o1, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 32), _mm256_permute2x128_si256(o2, o0, 0x30));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 64), _mm256_permute2x128_si256(o1, o2, 0x31));
}

// 32 pixels (four byte columns) per step. In general the values are put
// together from the planes' bits, the three components looked up by byte
// shuffles and interleaved. When a row's four planes hold the same bits (as
// two-colour pictures do) every pixel is value 0 or 15, and each output byte
// is chosen between those colours' components by the pixel's bit (every row,
// when `alike` says so). Returns the pixels done of each row (a multiple of 32).
[[gnu::target("avx2")]] int PlanarRowsAvx2(const uint8_t* const planes[4], size_t stride, int width, int rows,
                                           const PlanarColours& c, bool alike, uint8_t* out) {
  const Avx2Constants k = MakeAvx2Constants();
  __m256i table[3], off[3], on[3];
  for (int j = 0; j < 3; ++j) {
    table[j] = Twice(_mm_load_si128(reinterpret_cast<const __m128i*>(c.component[j])));
    off[j] = Twice(_mm_load_si128(reinterpret_cast<const __m128i*>(c.repeated[0] + static_cast<size_t>(j) * 16)));
    on[j] = Twice(_mm_load_si128(reinterpret_cast<const __m128i*>(c.repeated[1] + static_cast<size_t>(j) * 16)));
  }
  const __m256i w1 = _mm256_set1_epi8(1), w2 = _mm256_set1_epi8(2), w4 = _mm256_set1_epi8(4), w8 = _mm256_set1_epi8(8);
  const int steps = width / 32;
  const size_t bytes = static_cast<size_t>(steps) * 4;
  for (int y = 0; y < rows; ++y) {
    const size_t at = static_cast<size_t>(y) * stride;
    const uint8_t* const p0 = planes[0] + at;
    const uint8_t* const p1 = planes[1] + at;
    const uint8_t* const p2 = planes[2] + at;
    const uint8_t* const p3 = planes[3] + at;
    uint8_t* const row = out + static_cast<size_t>(y) * width * 3;
    if (alike || SameBytes(p0, p1, p2, p3, bytes)) {
      for (int s = 0; s < steps; ++s) {
        const __m256i set = PlaneMask(p0, 4 * s, k);
        Store96(row + static_cast<size_t>(s) * 96,
                _mm256_blendv_epi8(off[0], on[0], _mm256_shuffle_epi8(set, k.pixelOf[0])),
                _mm256_blendv_epi8(off[1], on[1], _mm256_shuffle_epi8(set, k.pixelOf[1])),
                _mm256_blendv_epi8(off[2], on[2], _mm256_shuffle_epi8(set, k.pixelOf[2])));
      }
      continue;
    }
    for (int s = 0; s < steps; ++s) {
      const int column = 4 * s;
      const __m256i v = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(PlaneMask(p0, column, k), w1),
                                                        _mm256_and_si256(PlaneMask(p1, column, k), w2)),
                                        _mm256_or_si256(_mm256_and_si256(PlaneMask(p2, column, k), w4),
                                                        _mm256_and_si256(PlaneMask(p3, column, k), w8)));
      const __m256i r = _mm256_shuffle_epi8(table[0], v);
      const __m256i g = _mm256_shuffle_epi8(table[1], v);
      const __m256i b = _mm256_shuffle_epi8(table[2], v);
      Store96(row + static_cast<size_t>(s) * 96, Part(r, g, b, k.part[0]), Part(r, g, b, k.part[1]),
              Part(r, g, b, k.part[2]));
    }
  }
  return steps * 32;
}
#endif

}  // namespace

void MakePlanarColours(const uint8_t table[16][3], PlanarColours& colours) {
  std::memcpy(colours.rgb, table, sizeof colours.rgb);
  for (int i = 0; i < 256; ++i) {
    const uint8_t* a = table[i & 15];
    const uint8_t* b = table[i >> 4];
    colours.pairs[i] = static_cast<uint64_t>(a[0]) | static_cast<uint64_t>(a[1]) << 8 |
                       static_cast<uint64_t>(a[2]) << 16 | static_cast<uint64_t>(b[0]) << 24 |
                       static_cast<uint64_t>(b[1]) << 32 | static_cast<uint64_t>(b[2]) << 40;
  }
  for (int v = 0; v < 16; ++v)
    for (int c = 0; c < 3; ++c) colours.component[c][v] = table[v][c];
  for (int i = 0; i < 48; ++i) {
    colours.repeated[0][i] = table[0][i % 3];
    colours.repeated[1][i] = table[15][i % 3];
  }
}

namespace {
// Pixels [from, width) of every row.
void PlanarRowsRest(const uint8_t* const planes[4], size_t stride, int from, int width, int rows,
                    const PlanarColours& colours, uint8_t* out) {
  if (from == width) return;
  for (int y = 0; y < rows; ++y) {
    const size_t at = static_cast<size_t>(y) * stride;
    const uint8_t* const row[4] = {planes[0] + at, planes[1] + at, planes[2] + at, planes[3] + at};
    PlanarRest(row, from, width, colours, out + static_cast<size_t>(y) * width * 3);
  }
}
}  // namespace

namespace {
#if defined(__x86_64__) && defined(__GNUC__)
#define QOR_RGB_ROWS_AVX512 1
// GCC's byte permutes start from an undefined vector, which its own
// headers then report as maybe uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Where each of the 192 output bytes of 64 pixels comes from: part k of 64
// bytes, byte j is component (64k + j) % 3 of pixel (64k + j) / 3. Red and
// green come from one two-table permute (green's pixels counted from 64),
// blue is put over the bytes of the mask.
struct InterleaveIndices {
  alignas(64) uint8_t redGreen[3][64];
  alignas(64) uint8_t blue[3][64];
  uint64_t blueMask[3];
};
constexpr InterleaveIndices kInterleave = [] {
  InterleaveIndices t{};
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 64; ++j) {
      const int n = 64 * k + j, pixel = n / 3, component = n % 3;
      t.redGreen[k][j] = static_cast<uint8_t>(component == 1 ? 64 + pixel : pixel);
      t.blue[k][j] = static_cast<uint8_t>(pixel);
      if (component == 2) t.blueMask[k] |= uint64_t{1} << j;
    }
  return t;
}();

// 64 pixels a step: each component looked up in 256 entries as two permutes
// over 128 each, chosen by the value's top bit, then the three interleaved.
// Returns the pixels done of each row (a multiple of 64).
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] int LinearRowsAvx512(const uint8_t* values, size_t stride, int width,
                                                                    int rows, const uint64_t rgb[256], uint8_t* out) {
  alignas(64) uint8_t component[3][256];
  for (int v = 0; v < 256; ++v)
    for (int c = 0; c < 3; ++c) component[c][v] = static_cast<uint8_t>(rgb[v] >> (8 * c));
  __m512i table[3][4];
  for (int c = 0; c < 3; ++c)
    for (int q = 0; q < 4; ++q) table[c][q] = _mm512_load_si512(component[c] + static_cast<size_t>(64) * q);
  __m512i redGreen[3], blue[3];
  for (int k = 0; k < 3; ++k) {
    redGreen[k] = _mm512_load_si512(kInterleave.redGreen[k]);
    blue[k] = _mm512_load_si512(kInterleave.blue[k]);
  }
  const int steps = width / 64;
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = values + static_cast<size_t>(y) * stride;
    uint8_t* o = out + static_cast<size_t>(y) * width * 3;
    for (int s = 0; s < steps; ++s, o += 192) {
      const __m512i v = _mm512_loadu_si512(row + static_cast<size_t>(s) * 64);
      const __mmask64 high = _mm512_movepi8_mask(v);
      __m512i c[3];
      for (int j = 0; j < 3; ++j)
        c[j] = _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(table[j][0], v, table[j][1]),
                                      _mm512_permutex2var_epi8(table[j][2], v, table[j][3]));
      for (int k = 0; k < 3; ++k) {
        const __m512i rg = _mm512_permutex2var_epi8(c[0], redGreen[k], c[1]);
        _mm512_storeu_si512(o + static_cast<size_t>(64) * k,
                            _mm512_mask_permutexvar_epi8(rg, kInterleave.blueMask[k], blue[k], c[2]));
      }
    }
  }
  return steps * 64;
}

// Bit i of the mask is bit 7 - i % 8 of byte i / 8 of the 8 bytes broadcast
// in every quadword: one plane's 64 pixels in order.
constexpr auto kPixelBits = [] {
  std::array<uint8_t, 64> bits{};
  for (int i = 0; i < 64; ++i) bits[static_cast<size_t>(i)] = static_cast<uint8_t>((i & ~7) + 7 - (i & 7));
  return bits;
}();

// For output byte j of part k of 64 pixels' 192: its pixel, and its
// component's place in a table of 16 values per component.
struct SpreadIndices {
  alignas(64) uint8_t pixel[3][64];
  alignas(64) uint8_t component[3][64];
};
constexpr SpreadIndices kSpread = [] {
  SpreadIndices t{};
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 64; ++j) {
      t.pixel[k][j] = static_cast<uint8_t>((64 * k + j) / 3);
      t.component[k][j] = static_cast<uint8_t>(16 * ((64 * k + j) % 3));
    }
  return t;
}();

#define QOR_AVX512 gnu::target("avx512f,avx512bw,avx512vbmi,avx512bitalg"), gnu::always_inline
// The eight plane bytes at `at` as the mask of their 64 pixels, in order.
[[QOR_AVX512]] inline __mmask64 PlaneBits(const uint8_t* at, __m512i pixelBits) {
  uint64_t columns;
  std::memcpy(&columns, at, 8);
  return _mm512_bitshuffle_epi64_mask(_mm512_set1_epi64(static_cast<long long>(columns)), pixelBits);
}

// What a step of 64 pixels needs in registers: each output byte's pixel and
// component, the table of 3 x 16 components.
struct Avx512Lookup {
  __m512i pixel0, pixel1, pixel2, component0, component1, component2, table;
};

// The 192 bytes of 64 pixels whose values are the bytes of v.
[[QOR_AVX512]] inline void Store192(uint8_t* o, __m512i v, const Avx512Lookup& l) {
  _mm512_storeu_si512(
      o, _mm512_permutexvar_epi8(_mm512_or_si512(_mm512_permutexvar_epi8(l.pixel0, v), l.component0), l.table));
  _mm512_storeu_si512(
      o + 64, _mm512_permutexvar_epi8(_mm512_or_si512(_mm512_permutexvar_epi8(l.pixel1, v), l.component1), l.table));
  _mm512_storeu_si512(
      o + 128, _mm512_permutexvar_epi8(_mm512_or_si512(_mm512_permutexvar_epi8(l.pixel2, v), l.component2), l.table));
}

// 64 pixels a step: each plane's bits as a mask in pixel order, the values
// put together from the four masks (one plane's when a row's four are the
// same, as in two-colour pictures), then each output byte takes its pixel's
// value and looks its component up in one table of 3 x 16 bytes. Each kind
// of row has its own loop, its look-ups held in registers; every row takes
// the loop of one plane when `alike` says the planes are the same. Returns
// the pixels done of each row (a multiple of 64).
[[gnu::target("avx512f,avx512bw,avx512vbmi,avx512bitalg")]] int PlanarRowsAvx512(const uint8_t* const planes[4],
                                                                                 size_t stride, int width, int rows,
                                                                                 const PlanarColours& colours,
                                                                                 bool alike, uint8_t* out) {
  alignas(64) uint8_t components[64] = {};
  for (int v = 0; v < 16; ++v)
    for (int c = 0; c < 3; ++c) components[16 * c + v] = colours.rgb[v][c];
  Avx512Lookup l;
  l.table = _mm512_load_si512(components);
  l.pixel0 = _mm512_load_si512(kSpread.pixel[0]);
  l.pixel1 = _mm512_load_si512(kSpread.pixel[1]);
  l.pixel2 = _mm512_load_si512(kSpread.pixel[2]);
  l.component0 = _mm512_load_si512(kSpread.component[0]);
  l.component1 = _mm512_load_si512(kSpread.component[1]);
  l.component2 = _mm512_load_si512(kSpread.component[2]);
  const __m512i pixelBits = _mm512_loadu_si512(kPixelBits.data());
  const __m512i one = _mm512_set1_epi8(1), two = _mm512_set1_epi8(2), four = _mm512_set1_epi8(4),
                eight = _mm512_set1_epi8(8), fifteen = _mm512_set1_epi8(15);
  const int steps = width / 64;
  const size_t bytes = static_cast<size_t>(steps) * 8;
  for (int y = 0; y < rows; ++y) {
    const size_t at = static_cast<size_t>(y) * stride;
    const uint8_t* const p0 = planes[0] + at;
    const uint8_t* const p1 = planes[1] + at;
    const uint8_t* const p2 = planes[2] + at;
    const uint8_t* const p3 = planes[3] + at;
    uint8_t* o = out + static_cast<size_t>(y) * width * 3;
    if (alike || SameBytes(p0, p1, p2, p3, bytes)) {
      for (size_t column = 0; column < bytes; column += 8, o += 192)
        Store192(o, _mm512_maskz_mov_epi8(PlaneBits(p0 + column, pixelBits), fifteen), l);
      continue;
    }
    for (size_t column = 0; column < bytes; column += 8, o += 192) {
      __m512i v = _mm512_maskz_mov_epi8(PlaneBits(p0 + column, pixelBits), one);
      v = _mm512_mask_add_epi8(v, PlaneBits(p1 + column, pixelBits), v, two);
      v = _mm512_mask_add_epi8(v, PlaneBits(p2 + column, pixelBits), v, four);
      v = _mm512_mask_add_epi8(v, PlaneBits(p3 + column, pixelBits), v, eight);
      Store192(o, v, l);
    }
  }
  return steps * 64;
}
#pragma GCC diagnostic pop
#endif
}  // namespace

namespace {
RgbInstructions limit = RgbInstructions::kAvx512;

// The best the processor has, at most the limit.
RgbInstructions Usable() {
#ifdef QOR_RGB_ROWS_AVX2
  static const RgbInstructions best = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi") &&
                                              __builtin_cpu_supports("avx512bitalg")
                                          ? RgbInstructions::kAvx512
                                      : __builtin_cpu_supports("avx2") ? RgbInstructions::kAvx2
                                                                       : RgbInstructions::kPortable;
#else
  constexpr RgbInstructions best = RgbInstructions::kPortable;
#endif
  return best < limit ? best : limit;
}

// The pixels of each row the vector steps did.
int PlanarRowsVector(const uint8_t* const planes[4], size_t stride, int width, int rows, const PlanarColours& colours,
                     bool alike, uint8_t* out) {
#ifdef QOR_RGB_ROWS_AVX2
  switch (Usable()) {
    case RgbInstructions::kAvx512: return PlanarRowsAvx512(planes, stride, width, rows, colours, alike, out);
    case RgbInstructions::kAvx2: return PlanarRowsAvx2(planes, stride, width, rows, colours, alike, out);
    case RgbInstructions::kPortable: break;
  }
#else
  (void)planes, (void)stride, (void)width, (void)rows, (void)colours, (void)alike, (void)out;
#endif
  return 0;
}
}  // namespace

void LimitRgbInstructions(RgbInstructions most) { limit = most; }

void PlanarRowsToRgb(const uint8_t* const planes[4], size_t stride, int width, int rows, const PlanarColours& colours,
                     uint8_t* out) {
  const int done = PlanarRowsVector(planes, stride, width, rows, colours, false, out);
  PlanarRowsRest(planes, stride, done, width, rows, colours, out);
}

void AlikePlanarRowsToRgb(const uint8_t* plane, size_t stride, int width, int rows, const PlanarColours& colours,
                          uint8_t* out) {
  const uint8_t* const planes[4] = {plane, plane, plane, plane};
  const int done = PlanarRowsVector(planes, stride, width, rows, colours, true, out);
  PlanarRowsRest(planes, stride, done, width, rows, colours, out);
}

void PlanarRowsToRgbPortable(const uint8_t* const planes[4], size_t stride, int width, int rows,
                             const PlanarColours& colours, uint8_t* out) {
  PlanarRowsRest(planes, stride, 0, width, rows, colours, out);
}

void LinearRowsToRgbPortable(const uint8_t* values, size_t stride, int width, int rows, const uint64_t rgb[256],
                             uint8_t* out) {
  for (int y = 0; y < rows; ++y)
    LinearRowToRgb(values + static_cast<size_t>(y) * stride, width, rgb, out + static_cast<size_t>(y) * width * 3);
}

void LinearRowsToRgb(const uint8_t* values, size_t stride, int width, int rows, const uint64_t rgb[256], uint8_t* out) {
  int done = 0;
#ifdef QOR_RGB_ROWS_AVX512
  if (Usable() == RgbInstructions::kAvx512) done = LinearRowsAvx512(values, stride, width, rows, rgb, out);
#endif
  if (done == width) return;
  for (int y = 0; y < rows; ++y)
    LinearRowToRgb(values + static_cast<size_t>(y) * stride + done, width - done, rgb,
                   out + (static_cast<size_t>(y) * width + done) * 3);
}

void LinearRowToRgb(const uint8_t* values, int width, const uint64_t rgb[256], uint8_t* out) {
  // Eight pixels' 24 bytes put together into three 8-byte stores.
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    const uint8_t* p = values + x;
    const uint64_t a = rgb[p[0]], b = rgb[p[1]], c = rgb[p[2]], d = rgb[p[3]];
    const uint64_t e = rgb[p[4]], f = rgb[p[5]], g = rgb[p[6]], h = rgb[p[7]];
    uint8_t* o = out + static_cast<size_t>(x) * 3;
    Store64(o, a | b << 24 | c << 48);
    Store64(o + 8, c >> 16 | d << 8 | e << 32 | f << 56);
    Store64(o + 16, f >> 8 | g << 16 | h << 40);
  }
  for (; x < width; ++x) std::memcpy(out + static_cast<size_t>(x) * 3, &rgb[values[x]], 3);
}

}  // namespace qor
