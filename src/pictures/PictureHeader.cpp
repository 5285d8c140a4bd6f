/*
 * Reads a GIF file from its signature to the start of the compressed data, into one header and one
 * set of flags that the rest of the program sees through const references. ReadPictureHeader
 * drives it: ReadHeader parses and returns any fault as text, ChooseRowLayout derives planes and
 * bytes per row, ChoosePictureMode picks the video mode. The last two run only after a parse
 * without fault and in that order, because the mode depends on linear256, which the layout step
 * sets.
 */
#include "pictures/PictureHeader.h"

#include <cstring>
#include <string>

#include "base/ProgramState.h"
#include "base/VideoModes.h"
#include "document/Loader.h"
#include "pictures/GraphicsModes.h"

namespace qor {

namespace {
PictureHeader header;
PictureFlags flags;

// The low byte comes first: 40 01 in the file gives 0x0140, that is 320.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Reads count x 3 bytes of colour table; false when the file is short.
bool ReadColourTable(GifReader& reader) {
  const size_t bytes = static_cast<size_t>(header.colourCount) * 3;
  // A local table may be shorter than the global one read before it; without the clearing, old
  // colours would stay behind the new ones. At most 256 x 3 = 768 bytes follow, just the size of
  // the table.
  std::memset(header.colourTable, 0, sizeof header.colourTable);
  return reader.Block(&header.colourTable[0][0], bytes) == bytes;
}

// Steps up to the image's data; the fault's text, or null.
const char* ReadHeader(GifReader& reader) {
  uint8_t screen[13] = {};
  uint8_t descriptor[9] = {};
  if (reader.Block(screen, 13) < 13) return "shorter than a GIF header";
  if (screen[0] != 'G' || screen[1] != 'I' || screen[2] != 'F') return "not a GIF file";
  header = PictureHeader{};
  const uint8_t packed = screen[10];
  // The low three bits hold the bit count less one, so there are 1..8 bits and 2..256 colours: a
  // value of 3 gives 4 bits and 16 colours.
  header.bitsPerPixel = static_cast<uint16_t>((packed & 7) + 1);
  header.colourCount = static_cast<uint16_t>(1u << header.bitsPerPixel);
  header.backgroundIndex = screen[11];
  if (packed & 0x80) {
    flags.hasColourTable = true;
    if (!ReadColourTable(reader)) return "short global colour table";
  }
  for (;;) {
    uint8_t separator = 0;
    const bool got = reader.Byte(separator);
    if (!got) return "ends before the image descriptor";
    if (separator == 0x2C) break;
    // A file that ends inside an extension is not noticed here; the next separator read fails and
    // reports it. Zero bytes between blocks are passed over.
    if (separator == 0x21)
      SkipExtension(reader);
    else if (separator != 0)
      return "unexpected block before the image descriptor";  // the trailer or any other byte
  }
  if (reader.Block(descriptor, 9) < 9) return "short image descriptor";
  header.width = Le16(descriptor + 4);
  header.height = Le16(descriptor + 6);
  const uint8_t local = descriptor[8];
  if (local & 0x80) {
    flags.hasColourTable = true;
    header.bitsPerPixel = static_cast<uint16_t>((local & 7) + 1);
    header.colourCount = static_cast<uint16_t>(1u << header.bitsPerPixel);
    if (!ReadColourTable(reader)) return "short local colour table";
  }
  if (local & 0x40) return "interlaced image";
  header.dataPosition = reader.position;
  return nullptr;
}

// How the rows lie in video memory and in the row store.
void ChooseRowLayout() {
  if (header.colourCount > 16) {
    flags.linear256 = true;
    header.planeCount = 1;
    header.bytesPerRow = header.width;
    return;
  }
  // Eight pixels to a byte, rounded up: a width of 321 gives 41 bytes.
  header.bytesPerRow = static_cast<uint16_t>((header.width + 7u) / 8u);
  if (header.colourCount == 2) {
    // One plane copied into all four: colour 1 becomes pixel value 15.
    header.planeCount = 1;
    uint8_t swap[3];
    // The swap has to come before SetStandardColours, which overwrites entries 1..14: by then the
    // picture's own colour 1 is in entry 15 and survives.
    std::memcpy(swap, header.colourTable[1], 3);
    std::memcpy(header.colourTable[1], header.colourTable[15], 3);
    std::memcpy(header.colourTable[15], swap, 3);
    SetStandardColours();
  } else {
    header.planeCount = 4;
  }
}
}  // namespace

const PictureHeader& ThePictureHeader() { return header; }
const PictureFlags& ThePictureFlags() { return flags; }

void SetRowsKeptInMemory(bool kept) { flags.keptInMemory = kept; }
void ClearPictureMode() { flags.pictureMode = 0; }

// headerFault and unsupportedPicture are left alone, so the verdict on the refused picture can
// still be read afterwards.
void RestoreShownPicture(const PictureHeader& saved, const PictureFlags& shown) {
  header = saved;
  flags.linear256 = shown.linear256;
  flags.hasColourTable = shown.hasColourTable;
  flags.pictureMode = shown.pictureMode;
}

bool GifReader::Byte(uint8_t& byte) {
  if (!file.ReadByte(byte)) return false;
  ++position;
  return true;
}

size_t GifReader::Block(uint8_t* bytes, size_t count) {
  const size_t got = file.ReadBlock(bytes, count);
  position += static_cast<uint32_t>(got);
  return got;
}

void SkipExtension(GifReader& reader) {
  uint8_t label = 0;
  if (!reader.Byte(label)) return;
  for (;;) {
    uint8_t n = 0;
    if (!reader.Byte(n) || n == 0) return;
    uint8_t discard[255];
    if (reader.Block(discard, n) < n) return;
  }
}

void SetStandardColours() {
  static constexpr uint8_t kStandard[14][3] = {
      {0x00, 0x00, 0xA8}, {0x00, 0xA8, 0x00}, {0x00, 0xA8, 0xA8}, {0xA8, 0x00, 0x00}, {0xA8, 0x00, 0xA8},
      {0xA8, 0x54, 0x00}, {0xA8, 0xA8, 0xA8}, {0x54, 0x54, 0x54}, {0x54, 0x54, 0xFC}, {0x54, 0xFC, 0x54},
      {0x54, 0xFC, 0xFC}, {0xFC, 0x54, 0x54}, {0xFC, 0x54, 0xFC}, {0xFC, 0xFC, 0x54}};
  std::memcpy(header.colourTable[1], kStandard, sizeof kStandard);
}

uint16_t PictureModeFor(uint16_t width, uint16_t height, uint16_t colourCount, bool vgaPresent) {
  return ModeForPicture(width, height, colourCount > 16, vgaPresent);
}

void ChoosePictureMode() {
  const ModeGeometry& g = TheModeGeometry();
  const uint16_t w = header.width, h = header.height;
  const uint16_t mode = ModeForPicture(w, h, flags.linear256, g.vgaPresent);
  flags.unsupportedPicture = mode == 0;
  // When no mode fits, the earlier one stays, so pictureMode alone does not tell whether the
  // picture can be shown; unsupportedPicture does.
  if (mode) flags.pictureMode = mode;
}

void ReadPictureHeader(const char* name) {
  flags.linear256 = false;
  flags.hasColourTable = false;
  flags.headerFault = false;
  GifReader reader;
  flags.headerFaultReason = reader.file.Open(std::string(name, strnlen(name, kFileNameSize - 1)), 512)
                                ? ReadHeader(reader)
                                : "cannot be opened";
  reader.file.Close();
  if (flags.headerFaultReason) {
    flags.headerFault = true;
    return;
  }
  ChooseRowLayout();
  ChoosePictureMode();
}

void ResetPictureHeader() {
  header = PictureHeader{};
  flags = PictureFlags{};
}
namespace {
const StateReset pictureHeaderReset(StateFloor::kPictures, ResetPictureHeader);
}  // namespace

}  // namespace qor
