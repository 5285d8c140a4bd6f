#pragma once
// The hot-area file beside a picture: magic 'M' 0x01, records of
// (flags, label, target, caption, placement, column, row, rectangle) each
// followed by a continuation byte ('#' after the last), then four colour words.
#include <cstdint>
#include <string_view>

#include "pictures/PictureViewer.h"

namespace qor {

struct HotAreaColours {
  uint16_t captionColour = 0;
  uint16_t frameColour = 0;
  uint16_t selectedFrameColour = 0;
};

// The file exists, can be opened, and does not start with the magic.
bool HotAreaFileRejected(std::string_view name);
// Reads the ring (head first); null when the file cannot be opened. A file
// that ends early keeps the records read so far.
HotArea* ReadHotAreaFile(std::string_view name, HotAreaColours& colours);
// The rectangle of a text-placed area from its caption, column and row in
// the cell grid of the current mode geometry.
void ComputeCellRectangle(HotArea& area);
void FreeHotAreaRing(HotArea*& head);

}  // namespace qor
