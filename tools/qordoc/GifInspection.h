// Judges a GIF file as the viewer does, with the viewer's own code: its
// header reader says whether the picture is refused, its mode rule whether
// a mode shows it, and its LZW decoder whether the data decode.
#pragma once

#include <string>

#include "authoring/HypertextFiles.h"

namespace qordoc {

// HeaderFault and Unsupported: the viewer refuses the picture. Damaged: its
// decoder stops with a fatal message. Incomplete: the data ends (with its end
// code) before the last row; the viewer leaves the rest black.
enum class GifVerdict { Fine, HeaderFault, Unsupported, Damaged, Incomplete };

struct GifReport {
  GifVerdict verdict = GifVerdict::Fine;
  int width = 0, height = 0, colourCount = 0;
  int mode = 0;        // 14, 16, 18 or 19 when supported (on a VGA)
  std::string reason;  // what is wrong, for the check listing
};

// The picture a DOS name leads to, through the file service in use.
GifReport InspectPicture(const std::string& dosName);
// The same for bytes held in memory.
GifReport InspectGif(const Bytes& file);

}  // namespace qordoc
