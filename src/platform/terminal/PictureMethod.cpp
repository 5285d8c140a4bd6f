/*
 * Builds cursor escapes; screen cells are shifted by the placement's origin and counted from 1.
 */
#include "platform/terminal/PictureMethod.h"

namespace qor {

std::string CursorAt(int row, int column) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H"; }

std::string PictureSurface::Cursor(int row, int column) const {
  return CursorAt(placement.originRow + row + 1, placement.originColumn + column + 1);
}

}  // namespace qor
