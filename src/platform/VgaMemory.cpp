#include "platform/VgaMemory.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace qor {

namespace {
VgaState vga;

// A 6-bit DAC component as an 8-bit value (0x3F becomes 0xFF).
inline uint8_t Expand6(uint8_t v) {
  v &= 0x3F;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

void SetDac(int index, uint8_t r, uint8_t g, uint8_t b) {
  vga.dac[index][0] = r & 0x3F;
  vga.dac[index][1] = g & 0x3F;
  vga.dac[index][2] = b & 0x3F;
}
}  // namespace

VgaState& Vga() { return vga; }

void PortOut(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3C4: vga.sequencerIndex = value; break;
    case 0x3C5:
      if (vga.sequencerIndex == 2) vga.mapMask = value & 0x0F;
      break;
    case 0x3CE: vga.graphicsIndex = value; break;
    case 0x3CF:
      if (vga.graphicsIndex == 4) vga.readMap = value & 3;
      else if (vga.graphicsIndex == 5) vga.graphicsMode = value;
      break;
    case 0x3C6: vga.pelMask = value; ++vga.generation; break;
    case 0x3C8: vga.dacWriteIndex = value; vga.dacComponent = 0; break;
    case 0x3C9:
      vga.dac[vga.dacWriteIndex][vga.dacComponent] = value & 0x3F;
      if (++vga.dacComponent == 3) {
        vga.dacComponent = 0;
        ++vga.dacWriteIndex;  // wraps at 256 like the hardware
      }
      ++vga.generation;
      break;
    default: break;
  }
}

void PortOutWord(uint16_t port, uint16_t value) {
  PortOut(port, static_cast<uint8_t>(value & 0xFF));
  PortOut(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

void BiosSetAllPalette(const uint8_t table[17]) {
  for (int i = 0; i < 16; ++i) vga.paletteRegisters[i] = table[i] & 0x3F;
  vga.border = table[16];
  ++vga.generation;
}

void BiosSetDacBlock(int first, int count, const uint8_t* rgb) {
  for (int i = 0; i < count; ++i) {
    const int index = (first + i) & 0xFF;
    SetDac(index, rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
  }
  ++vga.generation;
}

void BiosSetBorder(uint8_t colour) {
  vga.border = colour;
  ++vga.generation;
}

void VideoWrite(size_t offset, const uint8_t* bytes, size_t count) {
  if (offset >= kPlaneBytes) return;
  if (count > kPlaneBytes - offset) count = kPlaneBytes - offset;
  if (vga.layout == VgaLayout::kLinear) {
    std::memcpy(vga.linear + offset, bytes, count);
  } else {
    for (int p = 0; p < 4; ++p)
      if (vga.mapMask & (1 << p)) std::memcpy(vga.planes[p] + offset, bytes, count);
  }
  ++vga.generation;
}

void VideoRead(size_t offset, uint8_t* bytes, size_t count) {
  size_t n = 0;
  if (offset < kPlaneBytes) {
    n = count < kPlaneBytes - offset ? count : kPlaneBytes - offset;
    const uint8_t* source = vga.layout == VgaLayout::kLinear ? vga.linear : vga.planes[vga.readMap & 3];
    std::memcpy(bytes, source + offset, n);
  }
  if (n < count) std::memset(bytes + n, 0, count - n);
}

uint8_t PixelValue(int x, int y) {
  if (x < 0 || y < 0 || x >= vga.width || y >= vga.height) return 0;
  if (vga.layout == VgaLayout::kLinear) {
    const size_t at = static_cast<size_t>(y) * vga.bytesPerLine + static_cast<size_t>(x);
    return at < kPlaneBytes ? vga.linear[at] : 0;
  }
  if (vga.layout != VgaLayout::kPlanar) return 0;
  const size_t at = static_cast<size_t>(y) * vga.bytesPerLine + static_cast<size_t>(x >> 3);
  if (at >= kPlaneBytes) return 0;
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
  uint8_t value = 0;
  for (int p = 0; p < 4; ++p)
    if (vga.planes[p][at] & bit) value |= static_cast<uint8_t>(1 << p);
  return value;
}

namespace {
inline const uint8_t* DacFor(uint8_t value) {
  if (vga.layout == VgaLayout::kLinear) return vga.dac[value & vga.pelMask];
  return vga.dac[vga.paletteRegisters[value & 15] & vga.pelMask];
}
}  // namespace

void ValueRgb(uint8_t value, uint8_t rgb[3]) {
  const uint8_t* d = DacFor(value);
  for (int i = 0; i < 3; ++i) rgb[i] = Expand6(d[i]);
}

void PixelRgb(int x, int y, uint8_t rgb[3]) { ValueRgb(PixelValue(x, y), rgb); }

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

// The colours of one planar frame: 16 values, also as pairs of pixels (two
// RGB triples, 6 bytes, per look-up of the two values as one byte).
struct PlanarColours {
  uint8_t rgb[16][3];
  uint64_t pairs[256];
};

// Converts pixels [from, width) of a planar row, from a multiple of 8 on.
void PlanarRowRest(const uint8_t* const planes[4], int from, int width, const PlanarColours& c, uint8_t* row) {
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
    if (g + 1 < groups || width % 8) Store64(o + 18, c.pairs[(w >> 48) & 255]);
    else std::memcpy(o + 18, &c.pairs[(w >> 48) & 255], 6);
  }
  if (width % 8) {
    const uint64_t v = EightValues(planes, static_cast<size_t>(groups));
    for (int x = groups * 8; x < width; ++x) std::memcpy(row + x * 3, c.rgb[(v >> (8 * (x & 7))) & 15], 3);
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define QOR_PLANAR_AVX2 1
#define QOR_AVX2 gnu::target("avx2"), gnu::always_inline

[[QOR_AVX2]] inline __m256i Twice(__m128i v) { return _mm256_broadcastsi128_si256(v); }

// Bit 7 - i of a plane's byte of pixel i's column, as `weight` or 0.
[[QOR_AVX2]] inline __m256i PlaneBits(const uint8_t* plane, int column, __m256i spread, __m256i bit, __m256i weight) {
  uint32_t four;
  std::memcpy(&four, plane + column, 4);
  const __m256i x = _mm256_and_si256(_mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(four)), spread), bit);
  return _mm256_and_si256(_mm256_cmpeq_epi8(x, bit), weight);
}

// One 16-byte part of the 48 bytes of 16 pixels, in each half.
[[QOR_AVX2]] inline __m256i Mix(__m256i vr, __m256i vg, __m256i vb, __m256i mr, __m256i mg, __m256i mb) {
  return _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(vr, mr), _mm256_shuffle_epi8(vg, mg)),
                         _mm256_shuffle_epi8(vb, mb));
}

// 32 pixels (four byte columns) per step: each plane's bits spread over the
// pixels' bytes and tested, the values put together, the three components
// looked up by byte shuffles and interleaved into 96 bytes. Returns the
// pixels done (a multiple of 32).
[[gnu::target("avx2")]] int PlanarRowAvx2(const uint8_t* const planes[4], int width, const PlanarColours& c,
                                          uint8_t* row) {
  alignas(16) uint8_t r[16], g[16], b[16];
  for (int i = 0; i < 16; ++i) {
    r[i] = c.rgb[i][0];
    g[i] = c.rgb[i][1];
    b[i] = c.rgb[i][2];
  }
  const __m256i red = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(r)));
  const __m256i green = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(g)));
  const __m256i blue = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(b)));
  // Byte j of pixel k's column to every pixel of it (shuffles stay within
  // each 16-byte half: the four bytes are in both).
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                          2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i bit = _mm256_set1_epi64x(0x0102040810204080ll);  // pixel i: bit 7 - i
  // Output byte j of the 48 of 16 pixels is component j % 3 of pixel j / 3;
  // -1 leaves a 0.
  const __m256i r0 = Twice(_mm_setr_epi8(0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1, 5));
  const __m256i g0 = Twice(_mm_setr_epi8(-1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1));
  const __m256i b0 = Twice(_mm_setr_epi8(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1));
  const __m256i r1 = Twice(_mm_setr_epi8(-1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10, -1));
  const __m256i g1 = Twice(_mm_setr_epi8(5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10));
  const __m256i b1 = Twice(_mm_setr_epi8(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1));
  const __m256i r2 = Twice(_mm_setr_epi8(-1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1, -1));
  const __m256i g2 = Twice(_mm_setr_epi8(-1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1));
  const __m256i b2 = Twice(_mm_setr_epi8(10, -1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15));
  const uint8_t* const p0 = planes[0];
  const uint8_t* const p1 = planes[1];
  const uint8_t* const p2 = planes[2];
  const uint8_t* const p3 = planes[3];
  const __m256i w1 = _mm256_set1_epi8(1), w2 = _mm256_set1_epi8(2), w4 = _mm256_set1_epi8(4), w8 = _mm256_set1_epi8(8);
  const int steps = width / 32;
  for (int k = 0; k < steps; ++k) {
    const int column = 4 * k;
    const __m256i v = _mm256_or_si256(
        _mm256_or_si256(PlaneBits(p0, column, spread, bit, w1), PlaneBits(p1, column, spread, bit, w2)),
        _mm256_or_si256(PlaneBits(p2, column, spread, bit, w4), PlaneBits(p3, column, spread, bit, w8)));
    const __m256i vr = _mm256_shuffle_epi8(red, v);
    const __m256i vg = _mm256_shuffle_epi8(green, v);
    const __m256i vb = _mm256_shuffle_epi8(blue, v);
    // Each half holds 16 pixels' 48 bytes as three 16-byte parts.
    const __m256i o0 = Mix(vr, vg, vb, r0, g0, b0);
    const __m256i o1 = Mix(vr, vg, vb, r1, g1, b1);
    const __m256i o2 = Mix(vr, vg, vb, r2, g2, b2);
    uint8_t* o = row + static_cast<size_t>(k) * 96;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_permute2x128_si256(o0, o1, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 32), _mm256_permute2x128_si256(o2, o0, 0x30));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 64), _mm256_permute2x128_si256(o1, o2, 0x31));
  }
  return steps * 32;
}
#endif

// A row of the planar layout that lies in display memory.
void PlanarRow(size_t base, int width, const PlanarColours& c, uint8_t* row) {
  const uint8_t* const planes[4] = {vga.planes[0] + base, vga.planes[1] + base, vga.planes[2] + base,
                                    vga.planes[3] + base};
  int done = 0;
#ifdef QOR_PLANAR_AVX2
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) done = PlanarRowAvx2(planes, width, c, row);
#endif
  PlanarRowRest(planes, done, width, c, row);
}

// A row of the linear layout that lies in display memory: one look-up per
// pixel, two pixels (6 bytes) per 8-byte store whose last two bytes the next
// store covers; the last pair of the row is copied exactly.
void LinearRow(size_t base, int width, const uint64_t rgb[256], uint8_t* row) {
  const uint8_t* v = vga.linear + base;
  int x = 0;
  for (; x + 8 < width; x += 8) {
    uint64_t eight;
    std::memcpy(&eight, v + x, 8);
    uint8_t* o = row + x * 3;
    for (int k = 0; k < 4; ++k, eight >>= 16) Store64(o + 6 * k, rgb[eight & 255] | rgb[(eight >> 8) & 255] << 24);
  }
  for (; x < width; ++x) std::memcpy(row + x * 3, &rgb[v[x]], 3);
}
}  // namespace

void RenderRgb(uint8_t* out) {
  // The palette is resolved once per frame; then whole rows are converted
  // from the planes in bulk.
  uint8_t table[256][3];
  for (int v = 0; v < 256; ++v) ValueRgb(static_cast<uint8_t>(v), table[v]);
  const int width = vga.width;
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  if (vga.layout == VgaLayout::kLinear) {
    uint64_t rgb[256];
    for (int v = 0; v < 256; ++v) rgb[v] = table[v][0] | table[v][1] << 8 | table[v][2] << 16;
    for (int y = 0; y < vga.height; ++y) {
      uint8_t* row = out + static_cast<size_t>(y) * rowBytes;
      const size_t base = static_cast<size_t>(y) * vga.bytesPerLine;
      if (base + static_cast<size_t>(width) <= kPlaneBytes) {
        LinearRow(base, width, rgb, row);
      } else {
        for (int x = 0; x < width; ++x) std::memcpy(row + x * 3, table[PixelValue(x, y)], 3);
      }
    }
  } else if (vga.layout == VgaLayout::kPlanar) {
    PlanarColours colours;
    std::memcpy(colours.rgb, table, sizeof colours.rgb);
    for (int i = 0; i < 256; ++i) {
      const uint8_t* a = table[i & 15];
      const uint8_t* b = table[i >> 4];
      colours.pairs[i] = static_cast<uint64_t>(a[0]) | static_cast<uint64_t>(a[1]) << 8 |
                         static_cast<uint64_t>(a[2]) << 16 | static_cast<uint64_t>(b[0]) << 24 |
                         static_cast<uint64_t>(b[1]) << 32 | static_cast<uint64_t>(b[2]) << 40;
    }
    for (int y = 0; y < vga.height; ++y) {
      uint8_t* row = out + static_cast<size_t>(y) * rowBytes;
      const size_t base = static_cast<size_t>(y) * vga.bytesPerLine;
      if (base + (static_cast<size_t>(width) + 7) / 8 <= kPlaneBytes) {
        PlanarRow(base, width, colours, row);
      } else {
        for (int x = 0; x < width; ++x) std::memcpy(row + x * 3, table[PixelValue(x, y)], 3);
      }
    }
  } else {
    // No graphics layout: every pixel reads as value 0.
    for (size_t i = 0; i < static_cast<size_t>(width) * vga.height; ++i) std::memcpy(out + i * 3, table[0], 3);
  }
}

void VgaSelectLayout(VgaLayout layout, uint16_t width, uint16_t height, uint16_t bytesPerLine) {
  std::memset(vga.planes, 0, sizeof vga.planes);
  std::memset(vga.linear, 0, sizeof vga.linear);
  vga.layout = layout;
  vga.width = width;
  vga.height = height;
  vga.bytesPerLine = bytesPerLine;
  vga.mapMask = 0x0F;
  vga.readMap = 0;
  ++vga.generation;
}

void VgaLoadStandardPalette(bool linearMode) {
  // The 64 EGA colours: bits 0-2 are the strong blue, green, red, bits 3-5 the weak ones.
  for (int i = 0; i < 64; ++i) {
    const uint8_t r = static_cast<uint8_t>(((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21);
    const uint8_t g = static_cast<uint8_t>(((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21);
    const uint8_t b = static_cast<uint8_t>((i & 1) * 42 + ((i >> 3) & 1) * 21);
    SetDac(i, r, g, b);
  }
  static constexpr uint8_t kEgaRegisters[16] = {0, 1, 2, 3, 4, 5, 0x14, 7, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  std::memcpy(vga.paletteRegisters, kEgaRegisters, 16);
  if (linearMode) {
    // Mode 19's start palette: the 16 text colours, 16 greys, then a colour cube.
    static constexpr uint8_t kText[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                             {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                             {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                             {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) SetDac(i, kText[i][0], kText[i][1], kText[i][2]);
    for (int i = 0; i < 16; ++i) {
      const uint8_t g = static_cast<uint8_t>(i * 63 / 15);
      SetDac(16 + i, g, g, g);
    }
    for (int i = 32; i < 256; ++i) {
      const int c = i - 32;  // 224 = 8 x 7 x 4 steps of red, green, blue
      SetDac(i, static_cast<uint8_t>((c / 28) * 63 / 7), static_cast<uint8_t>(((c / 4) % 7) * 63 / 6),
             static_cast<uint8_t>((c % 4) * 63 / 3));
    }
  }
  vga.pelMask = 0xFF;
  vga.border = 0;
  ++vga.generation;
}

void ResetVga() {
  const uint64_t generation = vga.generation;
  vga = VgaState{};
  vga.generation = generation + 1;
}

}  // namespace qor
