#pragma once
// Shows a prepared GIF picture: mode and palette, then the rows decoded
// into video memory as they complete, optionally kept in the row store so
// that the picture can come back without reading the file again.
#include <cstdint>

#include "platform/machine/VgaMemory.h"

namespace qor {

// One row, or one bit plane of a row, as kept in memory.
struct RowNode {
  uint8_t* data = nullptr;  // bytesPerRow bytes of the header it was built with
  RowNode* nextPlane = nullptr;
  RowNode* nextRow = nullptr;
};

struct RowStore {
  RowNode* head = nullptr;
  uint16_t rowSize = 0;  // the row size the store was built with
};
const RowStore& TheRowStore();

// SetVideoMode, then the picture's palette in a graphics mode (mode 3 leaves graphics).
void SetPictureMode(uint16_t mode, VideoMemory memory = VideoMemory::kCleared);
void SetPicturePalette();
// Where the decoded rows go: to video memory only, or also to the row store.
enum class DecodedRows : uint8_t { kScreenOnly, kAlsoKept };
// Decodes ThePictureState().pictureFileName per the current header; a corrupt stream is fatal.
void DecodePicture(DecodedRows rows);
void RedrawFromRowStore();
void FreeRowStore();

// The decode without the mode switch and the fatal message: rows go to
// video memory (and the store), the rows of the screen it did not write are
// cleared; returns null or the fault's text.
const char* DecodePictureData(bool keepRows);

void ResetGifDecoder();

}  // namespace qor
