#include "pictures/PictureHeader.h"

#include <cstring>
#include <string_view>

#include "base/ProgramState.h"
#include "base/VideoModes.h"
#include "document/Loader.h"
#include "gif/GifHeader.h"
#include "pictures/GraphicsModes.h"
#include "pictures/PictureFile.h"

namespace qor {

namespace {
PictureHeader header;
PictureFlags flags;

PictureBytes headerBytes;  // the file's first bytes, kept for the next picture

// The header as the file gives it; the layout and the mode come after.
void TakeGifHeader(const GifHeader& gif) {
  header = PictureHeader{};
  header.width = gif.width;
  header.height = gif.height;
  header.colourCount = gif.colourCount;
  header.bitsPerPixel = gif.bitsPerPixel;
  header.dataPosition = gif.dataPosition;
  header.backgroundIndex = gif.backgroundIndex;
  std::memcpy(header.colourTable, gif.colourTable, sizeof header.colourTable);
  flags.hasColourTable = gif.hasColourTable;
}

// Reads the header from the file's first bytes, more of them while the
// header goes on past them; the fault's text, or null.
const char* ReadHeader(std::string_view name) {
  GifHeader gif;
  for (size_t limit = 16384;; limit *= 4) {
    if (!headerBytes.Read(name, limit)) return "cannot be opened";
    const GifHeaderOutcome outcome = ReadGifHeader(headerBytes.View(), gif);
    // Up to 16 MiB, as the decode reads at most.
    if (outcome.fault != GifHeaderFault::kNone && headerBytes.Size() == limit && limit < (size_t{16} << 20)) continue;
    if (outcome.headerTouched) TakeGifHeader(gif);
    return outcome.text;
  }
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
  flags.headerFaultReason = ReadHeader(std::string_view(name, strnlen(name, kFileNameSize - 1)));
  if (flags.headerFaultReason) {
    flags.headerFault = true;
    return;
  }
  ChooseRowLayout();
  ChoosePictureMode();
}

void ResetPictureHeader() {
  headerBytes.Release();
  header = PictureHeader{};
  flags = PictureFlags{};
}
namespace {
const StateReset pictureHeaderReset(StateFloor::kPictures, ResetPictureHeader);
}  // namespace

}  // namespace qor
