#pragma once
// The EGA/VGA adapter as the picture code programs it: four 64 KiB bit
// planes (modes 14, 16, 18), one 64 KiB byte-per-pixel plane (mode 19), the
// sequencer's map mask, the graphics controller's read map, the attribute
// controller's 16 palette registers and border, and the 256-entry DAC of
// 6-bit components. A back end turns it into RGB to show it.
#include <cstddef>
#include <cstdint>

namespace qor {

inline constexpr size_t kPlaneBytes = 65536;

enum class VgaLayout : uint8_t { kText, kPlanar, kLinear };

struct VgaState {
  uint8_t planes[4][kPlaneBytes] = {};
  uint8_t linear[kPlaneBytes] = {};
  VgaLayout layout = VgaLayout::kText;
  uint16_t width = 0, height = 0, bytesPerLine = 0;  // of the mode shown
  uint8_t mapMask = 0x0F;
  uint8_t readMap = 0;
  uint8_t graphicsMode = 0;
  uint8_t paletteRegisters[16] = {};
  uint8_t border = 0;
  uint8_t pelMask = 0xFF;
  uint8_t dac[256][3] = {};
  // Register index latches of the I/O ports.
  uint8_t sequencerIndex = 0, graphicsIndex = 0;
  uint8_t dacWriteIndex = 0, dacComponent = 0;
  // Bumped on every change, so that a presenter shows a frame only when needed.
  uint64_t generation = 0;
  // Plane bytes [unlikeFrom, unlikeTo) may differ between the four planes;
  // everywhere else all four hold the same bits (as after a clear and
  // writes to every plane at once), which RenderRgb then need not compare.
  size_t unlikeFrom = 0, unlikeTo = 0;
};

// Writable on purpose: the emulated adapter's memory, written as a program
// writes the hardware. Whoever writes `planes` directly, other than the same
// bits to all four, says so with NotePlanesWritten.
VgaState& TheVgaState();
// Plane bytes [offset, offset + count) may now differ between the planes.
void NotePlanesWritten(size_t offset, size_t count);

// The I/O ports the picture code writes: 0x3C4/0x3C5 (sequencer, index 2 map
// mask), 0x3CE/0x3CF (graphics controller, index 4 read map, 5 mode),
// 0x3C6 (pel mask), 0x3C8/0x3C9 (DAC write index and data).
void PortOut(uint16_t port, uint8_t value);
// A word write: the low byte to the index port, the high byte to the next port.
void PortOutWord(uint16_t port, uint16_t value);

// BIOS video function 10h: 02h all 16 palette registers and the border from
// a 17-byte table, 12h a block of DAC registers (3 bytes each), 01h the border.
void BiosSetAllPalette(const uint8_t table[17]);
void BiosSetDacBlock(int first, int count, const uint8_t* rgb);
void BiosSetBorder(uint8_t colour);

// Display memory at segment 0xA000: a write goes to every plane enabled in
// the map mask (planar) or to the byte plane (linear); a read comes from the
// plane of the read map. Parts beyond 64 KiB are dropped; reads there give 0.
void VideoWrite(size_t offset, const uint8_t* bytes, size_t count);
void VideoRead(size_t offset, uint8_t* bytes, size_t count);

// The pixel value (palette input) at a pixel of the mode shown; 0 outside.
uint8_t PixelValue(int x, int y);
// The 8-bit RGB a pixel shows through the palette registers and the DAC.
// The RGB of a pixel value through the current palette registers and DAC.
void ValueRgb(uint8_t value, uint8_t rgb[3]);
void PixelRgb(int x, int y, uint8_t rgb[3]);
// The border's RGB: the overscan register selects a DAC entry directly.
void BorderRgb(uint8_t rgb[3]);
// The whole screen of the mode shown as RGB rows, width * height * 3 bytes.
void RenderRgb(uint8_t* out);

// What a mode set does with the display memory: clears it, or (as the BIOS
// does for a mode number with bit 7 set) leaves it for the caller, who
// writes or clears every byte that is shown.
enum class VideoMemory : uint8_t { kCleared, kLeft };
// Describes the mode now shown, its memory cleared or left.
void VgaSelectLayout(VgaLayout layout, uint16_t width, uint16_t height, uint16_t bytesPerLine,
                     VideoMemory memory = VideoMemory::kCleared);
// Fills count bytes of display memory from offset, as VideoWrite would write them.
void VideoFill(size_t offset, uint8_t value, size_t count);
// The palette a mode set loads: the EGA palette registers and the 64 EGA
// colours (16-colour modes) or the default 256-colour DAC (mode 19).
void VgaLoadStandardPalette(VgaLayout layout);

void ResetVga();

}  // namespace qor
