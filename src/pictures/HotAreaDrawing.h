#pragma once
// How a hot area looks on the picture: a band four pixels wide in colour 0
// with two coloured lines inside it; unselected areas colour each side on
// one half only, the selected area all round. Text-placed areas carry their
// caption, and on the screen's border only the inner sides are framed.
#include "pictures/HotAreaFile.h"

namespace qor {

void DrawHotArea(const HotArea& area, const HotAreaColours& colours);
void DrawSelectedHotArea(const HotArea& area, const HotAreaColours& colours);

}  // namespace qor
