#pragma once
// What a GIF file says about its first image, read up to its compressed
// data, and the video mode it can be shown in.
#include <cstdint>

namespace qor {

// One block, saved and restored as a whole by the picture viewer.
struct PictureHeader {
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t colourCount = 0;
  uint16_t bitsPerPixel = 0;
  uint16_t bytesPerRow = 0;
  uint16_t planeCount = 0;
  uint32_t dataPosition = 0;  // the image's LZW minimum-code-size byte
  uint8_t backgroundIndex = 0;
  uint8_t colourTable[256][3] = {};
};

struct PictureFlags {
  bool linear256 = false;  // more than 16 colours, one byte per pixel
  bool hasColourTable = false;
  bool headerFault = false;                 // not readable as a supported GIF header
  const char* headerFaultReason = nullptr;  // the fault in words, or null
  bool unsupportedPicture = false;          // no mode fits size and colours
  uint16_t pictureMode = 0;                 // 14, 16, 18 or 19
  bool keptInMemory = false;                // the rows on the screen are in the row store
};

const PictureHeader& ThePictureHeader();
const PictureFlags& ThePictureFlags();
// Whether the decoded rows are kept in the row store (set by whoever decodes).
void SetRowsKeptInMemory(bool kept);
// Puts back the header and the mode flags of the picture shown before a
// picture that was refused, so that the shown one can come back.
void RestoreShownPicture(const PictureHeader& header, const PictureFlags& shown);
// No mode chosen yet: the next header read chooses one, or leaves 0.
void ClearPictureMode();

// Reads the header of the file name (up to kFileNameSize - 1 characters); the verdict is
// left in headerFault, unsupportedPicture and pictureMode. The screen is untouched.
void ReadPictureHeader(const char* name);
// Entries 1..14 of a 2-colour picture's table get the 16 standard colours.
void SetStandardColours();
void ChoosePictureMode();
// The mode that shows a picture of that size and colour count (14, 16, 18
// or 19), or 0 when none does; 640 x 480 and 256 colours need a VGA.
uint16_t PictureModeFor(uint16_t width, uint16_t height, uint16_t colourCount, bool vgaPresent);

void ResetPictureHeader();

}  // namespace qor
