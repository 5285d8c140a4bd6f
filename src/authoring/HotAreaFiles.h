// The hot-area file beside a GIF picture as an exact byte model.
//
// Layout: magic 'M' 0x01; records, each followed by a continuation byte ('#'
// after the last); four 16-bit colour words. Anything the viewer does not read
// (a short file, bytes after the colour words) is kept verbatim in `tail`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "authoring/HypertextFiles.h"

namespace qordoc {

inline constexpr size_t kCaptionLimit = 26;

struct HotAreaRecord {
  uint16_t flags = 0;
  Bytes label;
  Bytes target;
  Bytes caption;
  uint8_t placement = 0;  // 0: by pixel; any other value: by text cell
  uint16_t column = 0, row = 0;
  uint16_t left = 0, top = 0, right = 0, bottom = 0;
  uint8_t continuation = '#';
};

struct HotAreaFile {
  Bytes magic = Bytes("M\x01", 2);     // as found; fewer than two bytes in a short file
  std::vector<HotAreaRecord> records;  // complete records
  bool hasColours = true;              // the four words after the '#' are present
  uint16_t colours[4] = {15, 14, 12, 0};
  Bytes tail;
};

// What is wrong with a record on its own, or "": fields over the viewer's
// limits, or a pixel rectangle whose corners are swapped.
std::string HotAreaFault(const HotAreaRecord& record);

// What is wrong with where a record lies on a picture shown in mode (14,
// 16, 18, 19), or "": a text-placed caption that is empty or does not fit the
// mode's text cells, a pixel rectangle beyond the picture.
std::string PlacementFault(const HotAreaRecord& record, int mode);

void ParseHotAreaFile(const Bytes& file, HotAreaFile& areas);
Bytes WriteHotAreaFile(const HotAreaFile& areas);

// The mode a supported picture size is shown in (14, 16, 18, 19) on a
// VGA, or 0: the viewer's rule.
int ModeForSize(int width, int height, int colourCount);

}  // namespace qordoc
