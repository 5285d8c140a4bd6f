// A picture as the viewer shows it, made with the viewer's own code: its
// header reader and mode, its decoder into the emulated VGA memory and its
// palette, its hot areas read and drawn as on the screen; then the screen
// as RGB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "authoring/HypertextFiles.h"

namespace qordoc {

struct RenderedArea {
  uint16_t flags = 0;
  Bytes label, target;  // the target upper-cased, as the viewer holds it
  Bytes caption;
  int left = 0, top = 0, right = 0, bottom = 0;  // pixels, edges included
};

struct RenderedPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3
  std::vector<RenderedArea> areas;
};

// The picture a DOS name leads to, through the file service in use; false
// with why when the viewer would refuse it or could not decode it.
bool RenderPicture(const std::string& dosName, RenderedPicture& out, std::string& why);

}  // namespace qordoc
