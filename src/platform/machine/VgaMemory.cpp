/*
 * Keeps the state of an emulated VGA adapter and turns its display memory into RGB. Port,
 * BIOS-style and memory calls change one shared state, and the pixel functions read it back
 * through the palette registers, the pel mask and the 6-bit DAC. Changes that can alter the
 * picture raise a generation counter. The state also tracks one byte range outside which the four
 * planes are known to be equal, so that RenderRgb can convert those rows from a single plane.
 * VgaSelectLayout sets the dimensions that PixelValue and RenderRgb work from.
 */
#include "platform/machine/VgaMemory.h"
#include "base/ProgramState.h"

#include <cstring>

#include "platform/machine/RgbRows.h"

namespace qor {

namespace {
VgaState vga;

// A 6-bit DAC component as an 8-bit value (0x3F becomes 0xFF).
inline uint8_t Expand6(uint8_t v) {
  // The top two bits are repeated at the bottom so that the range fills 0 to 255: 42 (0x2A) gives
  // 168 | 2 = 170, where a plain shift would leave full white at 252.
  v &= 0x3F;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

void SetDac(int index, uint8_t r, uint8_t g, uint8_t b) {
  vga.dac[index][0] = r & 0x3F;
  vga.dac[index][1] = g & 0x3F;
  vga.dac[index][2] = b & 0x3F;
}
}  // namespace

VgaState& TheVgaState() { return vga; }

// Widens the single unlike range to take in [offset, offset + count). Gaps are absorbed: [100,
// 200) followed by [500, 510) gives [100, 510), which costs speed but not correctness. Code that
// changes the planes through TheVgaState must report it here, or RenderRgb may draw the row from
// plane 0 alone.
void NotePlanesWritten(size_t offset, size_t count) {
  if (count == 0) return;
  const size_t end = offset + count;
  // Equal ends mean an empty range, whose position must not take part in the minimum and maximum
  // below.
  if (vga.unlikeFrom == vga.unlikeTo) {
    vga.unlikeFrom = offset;
    vga.unlikeTo = end;
    return;
  }
  if (offset < vga.unlikeFrom) vga.unlikeFrom = offset;
  if (end > vga.unlikeTo) vga.unlikeTo = end;
}

namespace {
// Plane bytes [offset, end) now hold the same bits in all four planes: the
// range that may differ shrinks where this covers one of its ends (the
// rows of a picture come in order, so it goes as they are written).
void NotePlanesAlike(size_t offset, size_t end) {
  size_t& from = vga.unlikeFrom;
  size_t& to = vga.unlikeTo;
  // With the range at [100, 300), an alike write of [50, 150) leaves [150, 300) and one of [250,
  // 400) leaves [100, 250). A write strictly inside changes nothing, since one range cannot
  // describe a hole.
  if (offset <= from && end > from) from = end < to ? end : to;
  if (offset < to && end >= to) to = offset;
  // A write that covers the whole range makes the ends meet or cross; both go to 0, the empty form
  // NotePlanesWritten tests for.
  if (from >= to) from = to = 0;
}

// A write of [offset, offset + count) to the planes the map mask enables.
void NotePlaneWrite(size_t offset, size_t count) {
  // With all four planes enabled the same bytes went to each, so they are equal there whatever
  // they held before. A mask of 0 wrote nothing and leaves the range as it is.
  if ((vga.mapMask & 0x0F) == 0x0F)
    NotePlanesAlike(offset, offset + count);
  else if (vga.mapMask & 0x0F)
    NotePlanesWritten(offset, count);
}
}  // namespace

void PortOut(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3C4: vga.sequencerIndex = value; break;
    case 0x3C5:
      // Only index 2, the map mask, has an effect; data for other sequencer indexes is dropped.
      // The generation stays put because the mask affects later writes, not the present picture.
      if (vga.sequencerIndex == 2) vga.mapMask = value & 0x0F;
      break;
    case 0x3CE: vga.graphicsIndex = value; break;
    case 0x3CF:
      if (vga.graphicsIndex == 4)
        vga.readMap = value & 3;
      else if (vga.graphicsIndex == 5)
        vga.graphicsMode = value;
      break;
    case 0x3C6:
      vga.pelMask = value;
      ++vga.generation;
      break;
    case 0x3C8:
      vga.dacWriteIndex = value;
      // Choosing an entry restarts at red, so a triple left half written does not shift the
      // components that follow.
      vga.dacComponent = 0;
      break;
    case 0x3C9:
      // Each component takes effect at once, so a frame rendered between two of these writes shows
      // a partly updated colour.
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

// Sends the low byte first because it selects the register that the high byte then fills: 0x0F02
// to port 0x3C4 picks index 2, then sets the map mask to 0x0F through 0x3C5.
void PortOutWord(uint16_t port, uint16_t value) {
  PortOut(port, static_cast<uint8_t>(value & 0xFF));
  PortOut(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

// The table holds the 16 palette registers followed by the border, which is kept unmasked because
// BorderRgb uses it as a direct DAC index.
void BiosSetAllPalette(const uint8_t table[17]) {
  for (int i = 0; i < 16; ++i) vga.paletteRegisters[i] = table[i] & 0x3F;
  vga.border = table[16];
  ++vga.generation;
}

void BiosSetDacBlock(int first, int count, const uint8_t* rgb) {
  for (int i = 0; i < count; ++i) {
    // Entries wrap past 255: first 250 with count 10 fills 250 to 255, then 0 to 3. The source
    // must hold count * 3 bytes.
    const int index = (first + i) & 0xFF;
    const uint8_t* entry = rgb + static_cast<size_t>(i) * 3;
    SetDac(index, entry[0], entry[1], entry[2]);
  }
  ++vga.generation;
}

void BiosSetBorder(uint8_t colour) {
  vga.border = colour;
  ++vga.generation;
}

void VideoWrite(size_t offset, const uint8_t* bytes, size_t count) {
  // This test must come before the clamp, whose unsigned subtraction would otherwise wrap round to
  // a huge count. Bytes past the end are dropped, not wrapped to the start.
  if (offset >= kPlaneBytes) return;
  if (count > kPlaneBytes - offset) count = kPlaneBytes - offset;
  if (vga.layout == VgaLayout::kLinear) {
    std::memcpy(vga.linear + offset, bytes, count);
  } else {
    for (int p = 0; p < 4; ++p)
      if (vga.mapMask & (1 << p)) std::memcpy(vga.planes[p] + offset, bytes, count);
    // Must get the clamped count, so that the tracked range stays within the planes.
    NotePlaneWrite(offset, count);
  }
  ++vga.generation;
}

void VideoFill(size_t offset, uint8_t value, size_t count) {
  if (offset >= kPlaneBytes) return;
  if (count > kPlaneBytes - offset) count = kPlaneBytes - offset;
  if (vga.layout == VgaLayout::kLinear) {
    std::memset(vga.linear + offset, value, count);
  } else {
    for (int p = 0; p < 4; ++p)
      if (vga.mapMask & (1 << p)) std::memset(vga.planes[p] + offset, value, count);
    // A fill through a full mask makes the planes equal here, just as VideoWrite does.
    NotePlaneWrite(offset, count);
  }
  ++vga.generation;
}

// Fills the whole of the caller's buffer: what lies beyond display memory reads as 0. In the
// planar case one plane is read, the one chosen by the read map.
void VideoRead(size_t offset, uint8_t* bytes, size_t count) {
  size_t n = 0;
  if (offset < kPlaneBytes) {
    n = count < kPlaneBytes - offset ? count : kPlaneBytes - offset;
    const uint8_t* source = vga.layout == VgaLayout::kLinear ? vga.linear : vga.planes[vga.readMap & 3];
    std::memcpy(bytes, source + offset, n);
  }
  if (n < count) std::memset(bytes + n, 0, count - n);
}

// Yields the raw value before any palette lookup, and 0 outside the picture or beyond display
// memory; RenderRgb relies on the latter for rows that run off the end.
uint8_t PixelValue(int x, int y) {
  if (x < 0 || y < 0 || x >= vga.width || y >= vga.height) return 0;
  if (vga.layout == VgaLayout::kLinear) {
    const size_t at = static_cast<size_t>(y) * vga.bytesPerLine + static_cast<size_t>(x);
    return at < kPlaneBytes ? vga.linear[at] : 0;
  }
  if (vga.layout != VgaLayout::kPlanar) return 0;
  const size_t at = static_cast<size_t>(y) * vga.bytesPerLine + static_cast<size_t>(x >> 3);
  if (at >= kPlaneBytes) return 0;
  // The leftmost pixel is bit 7. For x = 10 the byte is 1 and the mask 0x20; if that bit is set in
  // planes 0 and 2, the value is 5.
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
  uint8_t value = 0;
  for (int p = 0; p < 4; ++p)
    if (vga.planes[p][at] & bit) value |= static_cast<uint8_t>(1 << p);
  return value;
}

namespace {
inline const uint8_t* DacFor(uint8_t value) {
  if (vga.layout == VgaLayout::kLinear) return vga.dac[value & vga.pelMask];
  // Planar values take an extra step through the palette registers, and the pel mask applies to
  // the register's content, not the pixel value. With the standard palette, value 6 reads register
  // 0x14 and so DAC entry 20, which is (42, 21, 0).
  return vga.dac[vga.paletteRegisters[value & 15] & vga.pelMask];
}
}  // namespace

void ValueRgb(uint8_t value, uint8_t rgb[3]) {
  const uint8_t* d = DacFor(value);
  for (int i = 0; i < 3; ++i) rgb[i] = Expand6(d[i]);
}

void PixelRgb(int x, int y, uint8_t rgb[3]) { ValueRgb(PixelValue(x, y), rgb); }

void BorderRgb(uint8_t rgb[3]) {
  for (int i = 0; i < 3; ++i) rgb[i] = Expand6(vga.dac[vga.border & vga.pelMask][i]);
}

// Writes width * height * 3 bytes without padding between rows. Only changes made before the call
// show, since the colours are fixed at its start.
void RenderRgb(uint8_t* out) {
  // The palette is resolved once per frame; then whole rows are converted
  // from the planes in bulk.
  uint8_t table[256][3];
  const int values = vga.layout == VgaLayout::kLinear ? 256 : 16;  // planar values have four bits
  for (int v = 0; v < values; ++v) ValueRgb(static_cast<uint8_t>(v), table[v]);
  const int width = vga.width;
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  if (vga.layout == VgaLayout::kLinear) {
    uint64_t rgb[256];
    // Packs red into the low byte, as LinearRowsToRgb expects.
    for (int v = 0; v < 256; ++v) rgb[v] = table[v][0] | table[v][1] << 8 | table[v][2] << 16;
    // The rows that lie in display memory at once, then any beyond it.
    int inside = 0;
    // A row counts as inside only if its last byte is too. The first that fails ends the bulk
    // part, and a row straddling the end goes through PixelValue, which bounds each pixel.
    while (inside < vga.height &&
           static_cast<size_t>(inside) * vga.bytesPerLine + static_cast<size_t>(width) <= kPlaneBytes)
      ++inside;
    LinearRowsToRgb(vga.linear, vga.bytesPerLine, width, inside, rgb, out);
    for (int y = inside; y < vga.height; ++y) {
      uint8_t* row = out + static_cast<size_t>(y) * rowBytes;
      for (int x = 0; x < width; ++x) std::memcpy(row + static_cast<size_t>(x) * 3, table[PixelValue(x, y)], 3);
    }
  } else if (vga.layout == VgaLayout::kPlanar) {
    PlanarColours colours;
    MakePlanarColours(table, colours);
    // The rows that lie in display memory at once, then any beyond it.
    int inside = 0;
    while (inside < vga.height &&
           static_cast<size_t>(inside) * vga.bytesPerLine + (static_cast<size_t>(width) + 7) / 8 <= kPlaneBytes)
      ++inside;
    // Rows wholly outside the bytes that may differ between the planes are
    // converted from one plane; the others compare theirs.
    const size_t stride = vga.bytesPerLine, rowPlaneBytes = (static_cast<size_t>(width) + 7) / 8;
    int first = inside, last = inside;  // rows [first, last) meet the bytes that may differ
    // With a stride of 80, a width of 640 and an unlike range of [200, 330), rows 0 and 1 end by
    // byte 160 and are skipped, so first is 2. Row 4 starts at 320 and row 5 at 400, so last is 5.
    // An empty range leaves both at inside, and the first call below converts everything.
    if (vga.unlikeFrom < vga.unlikeTo) {
      first = 0;
      while (first < inside && static_cast<size_t>(first) * stride + rowPlaneBytes <= vga.unlikeFrom) ++first;
      last = first;
      while (last < inside && static_cast<size_t>(last) * stride < vga.unlikeTo) ++last;
    }
    AlikePlanarRowsToRgb(vga.planes[0], stride, width, first, colours, out);
    const size_t from = static_cast<size_t>(first) * stride;
    const uint8_t* const planes[4] = {vga.planes[0] + from, vga.planes[1] + from, vga.planes[2] + from,
                                      vga.planes[3] + from};
    PlanarRowsToRgb(planes, stride, width, last - first, colours, out + static_cast<size_t>(first) * rowBytes);
    const size_t after = static_cast<size_t>(last) * stride;
    AlikePlanarRowsToRgb(vga.planes[0] + after, stride, width, inside - last, colours,
                         out + static_cast<size_t>(last) * rowBytes);
    for (int y = inside; y < vga.height; ++y)
      for (int x = 0; x < width; ++x)
        std::memcpy(out + static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) * 3, table[PixelValue(x, y)], 3);
  } else {
    // No graphics layout: every pixel reads as value 0.
    for (size_t i = 0; i < static_cast<size_t>(width) * vga.height; ++i) std::memcpy(out + i * 3, table[0], 3);
  }
}

// Leaves the palette, DAC, border and pel mask alone; VgaLoadStandardPalette sets those.
void VgaSelectLayout(VgaLayout layout, uint16_t width, uint16_t height, uint16_t bytesPerLine, VideoMemory memory) {
  if (memory == VideoMemory::kCleared) {
    std::memset(vga.planes, 0, sizeof vga.planes);
    std::memset(vga.linear, 0, sizeof vga.linear);
    // Zeroed planes are equal everywhere. When memory is kept the range must be kept too, because
    // it describes the old contents.
    vga.unlikeFrom = vga.unlikeTo = 0;
  }
  vga.layout = layout;
  vga.width = width;
  vga.height = height;
  vga.bytesPerLine = bytesPerLine;
  vga.mapMask = 0x0F;
  vga.readMap = 0;
  ++vga.generation;
}

void VgaLoadStandardPalette(VgaLayout layout) {
  // The 64 EGA colours: bits 0-2 are the strong blue, green, red, bits 3-5 the weak ones.
  for (int i = 0; i < 64; ++i) {
    const uint8_t r = static_cast<uint8_t>(((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21);
    const uint8_t g = static_cast<uint8_t>(((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21);
    const uint8_t b = static_cast<uint8_t>((i & 1) * 42 + ((i >> 3) & 1) * 21);
    // In the planar case only these 64 DAC entries are replaced, and 64 to 255 keep their colours;
    // the linear case below overwrites all 256.
    SetDac(i, r, g, b);
  }
  static constexpr uint8_t kEgaRegisters[16] = {0,    1,    2,    3,    4,    5,    0x14, 7,
                                                0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  std::memcpy(vga.paletteRegisters, kEgaRegisters, 16);
  if (layout == VgaLayout::kLinear) {
    // Mode 19's start palette: the 16 text colours, 16 greys, then a colour cube.
    static constexpr uint8_t kText[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) SetDac(i, kText[i][0], kText[i][1], kText[i][2]);
    for (int i = 0; i < 16; ++i) {
      const uint8_t g = static_cast<uint8_t>(i * 63 / 15);
      SetDac(16 + i, g, g, g);
    }
    for (int i = 32; i < 256; ++i) {
      // Blue changes fastest: entry 132 has c = 100, giving steps 3, 4 and 0 and the colour (27,
      // 42, 0).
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
  // The counter is carried across the reset and raised, so that a reader comparing generations
  // sees a change instead of a number it may have met before.
  const uint64_t generation = vga.generation;
  vga = VgaState{};
  vga.generation = generation + 1;
}
namespace {
const StateReset vgaReset(StateFloor::kMachine, ResetVga);
}  // namespace

}  // namespace qor
