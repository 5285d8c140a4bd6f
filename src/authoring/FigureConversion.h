// A figure of a Markdown book made into a picture the viewer shows: PNG
// (libpng), JPEG (libjpeg-turbo) and SVG (librsvg) are scaled to fit 640 x
// 480 with their aspect kept, laid on white and reduced to 16 colours
// (libimagequant); a GIF the viewer shows already is kept as it is.
#pragma once

#include <string>

#include "authoring/HypertextFiles.h"

namespace qordoc {

// False with why when the file is none of these or cannot be read.
bool FigureToGif(const Bytes& file, Bytes& gif, std::string& why);

}  // namespace qordoc
