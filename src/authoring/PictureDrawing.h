// The picture generator's drawing commands: a raster with a default palette
// and a handful of filled shapes, enough to draw the demo pictures.
#pragma once

#include <string>
#include <string_view>

#include "authoring/GifEncoder.h"

namespace qordoc {

// A raster of colour 0 with the default palette for the colour count: the
// EGA colours (black and white for two), and for 256 the EGA colours, a
// 6 x 6 x 6 colour cube and a grey ramp. False when colours is not a power
// of two from 2 to 256 or the size is 0 or above 4096.
bool NewRaster(int width, int height, int colours, Raster& raster, std::string& why);

// Runs one drawing command line (see docs/qordoc.md) on the raster; false
// with why on a bad command. Shapes are clipped to the raster.
bool DrawCommand(Raster& raster, std::string_view line, std::string& why);

}  // namespace qordoc
