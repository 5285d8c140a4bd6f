/*
 * Builds the bytes of a hot-area file in memory: two leading bytes, one record per area, then four
 * closing words. PixelArea and CellArea fill an AreaShape for either kind of placement, and
 * HotAreaFile writes the shapes in the order given.
 */
#pragma once
// Hot-area files made in the tests, field by field.
#include <string>
#include <vector>

#include "pictures/GifBuilder.h"

namespace qor::test {

struct AreaShape {
  uint16_t flags = 1;
  std::string label, target = "ZIEL.ZXT", caption;
  bool cellPlaced = false;
  uint16_t column = 0, row = 0;
  uint16_t left = 0, top = 0, right = 0, bottom = 0;
};

// The length goes in one byte before the text, so a string may have at most 255 bytes.
inline void PutString(Bytes& b, const std::string& s) {
  b.push_back(static_cast<uint8_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}

inline Bytes HotAreaFile(const std::vector<AreaShape>& areas, uint16_t caption = 14, uint16_t frame = 12,
                         uint16_t selected = 10, uint8_t magic2 = 0x01) {
  Bytes b{'M', magic2};
  for (size_t i = 0; i < areas.size(); ++i) {
    const AreaShape& a = areas[i];
    PutLe16(b, a.flags);
    PutString(b, a.label);
    PutString(b, a.target);
    PutString(b, a.caption);
    b.push_back(a.cellPlaced ? 1 : 0);
    for (uint16_t v : {a.column, a.row, a.left, a.top, a.right, a.bottom}) PutLe16(b, v);
    // The mark after a record tells whether another follows: '+' goes on, '#' ends the list. An
    // empty list writes no mark at all.
    b.push_back(i + 1 == areas.size() ? '#' : '+');
  }
  for (uint16_t v : {caption, frame, selected, uint16_t{0}}) PutLe16(b, v);
  return b;
}

inline AreaShape PixelArea(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom,
                           std::string target = "ZIEL.ZXT") {
  AreaShape a;
  a.left = left;
  a.top = top;
  a.right = right;
  a.bottom = bottom;
  a.target = std::move(target);
  return a;
}

inline AreaShape CellArea(uint16_t column, uint16_t row, std::string caption) {
  AreaShape a;
  a.cellPlaced = true;
  a.column = column;
  a.row = row;
  a.caption = std::move(caption);
  return a;
}

}  // namespace qor::test
