#pragma once
// The 80 x 25 character cells a picture is shown over, and the cells a
// crosshair touches: what every picture method measures its work in.
#include <cstddef>
#include <functional>

#include "platform/GraphicsPresenter.h"

namespace qor {

inline constexpr int kPictureColumns = 80, kPictureRows = 25;
inline constexpr size_t kPictureCells = size_t{kPictureColumns} * kPictureRows;

// The index of a cell of the screen, row by row.
inline size_t PictureCellAt(int row, int column) {
  return static_cast<size_t>(row) * kPictureColumns + static_cast<size_t>(column);
}

// The first pixel of a cell along a frame dimension of cells cells.
inline int CellEdge(int cell, int pixels, int cells) {
  return static_cast<int>(static_cast<long>(cell) * pixels / cells);
}

struct CellRect {
  int c0 = 0, r0 = 0, c1 = -1, r1 = -1;  // inclusive, 0-based; empty when c1 < c0
  bool Empty() const { return c1 < c0; }
};

// Where the crosshair was last shown, to send only what it left and reached.
class CrosshairTrack {
 public:
  // The cells a frame's crosshair touches; empty when none is drawn.
  static CellRect CellsOf(const GraphicsFrame& f);
  bool Moved(const GraphicsFrame& f, const CellRect& cells) const;
  void Remember(const GraphicsFrame& f, const CellRect& cells);
  void Forget();
  // A method that sends rectangles of cells: the whole screen, or only the
  // cells the crosshair left and those it reached; then remembered.
  void SendChanges(const GraphicsFrame& f, bool whole, const std::function<void(const CellRect&)>& send);
  const CellRect& Cells() const { return cells_; }
  // The centre as last shown; x < 0 when none was.
  int X() const { return x_; }
  int Y() const { return y_; }

 private:
  CellRect cells_;
  int x_ = -1, y_ = -1;
};

}  // namespace qor
