/*
 * Centres the screen by halving the spare cells, rounded down: 101 columns give origin column 10;
 * too small keeps 0.
 */
#include "platform/terminal/ScreenPlacement.h"

#include "platform/TextScreen.h"

namespace qor {

ScreenPlacement PlaceScreen(int columns, int rows) {
  ScreenPlacement p;
  p.columns = columns;
  p.rows = rows;
  p.fits = columns >= kScreenColumns && rows >= kScreenRows;
  if (p.fits) {
    p.originColumn = (columns - kScreenColumns) / 2;
    p.originRow = (rows - kScreenRows) / 2;
  }
  return p;
}

}  // namespace qor
