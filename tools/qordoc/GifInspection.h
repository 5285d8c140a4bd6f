// Judges a GIF file the way the viewer does: its header (signature, colour
// tables, extensions, interlace), whether a mode shows its size and colours,
// and a walk over its compressed data that finds what stops the decoder.
#pragma once

#include <string>

#include "HypertextFiles.h"

namespace qordoc {

// HeaderFault and Unsupported: the viewer refuses the picture. Damaged: its
// decoder stops with a fatal message. Incomplete: the data ends (with its end
// code) before the last pixel; the viewer leaves the rest black.
enum class GifVerdict { Fine, HeaderFault, Unsupported, Damaged, Incomplete };

struct GifReport {
  GifVerdict verdict = GifVerdict::Fine;
  int width = 0, height = 0, colourCount = 0;
  int mode = 0;  // 14, 16, 18 or 19 when supported
  std::string reason;  // what is wrong, for the check listing
};

GifReport InspectGif(const Bytes& file);

}  // namespace qordoc
