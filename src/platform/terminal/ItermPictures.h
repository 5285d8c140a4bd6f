#pragma once
// iTerm2 inline images (iTerm2, WezTerm): PNG images over rectangles of cells.
#include <cstdint>
#include <string>

#include "platform/terminal/PictureCells.h"
#include "platform/terminal/PictureMethod.h"

namespace qor {

// An inline PNG over columns x rows cells at the cursor.
std::string ItermImage(const uint8_t* rgb, int width, int height, int columns, int rows);

class ItermPictures : public PictureMethod {
 public:
  void Present(const GraphicsFrame& f, bool whole, const PictureSurface& surface) override;
  bool TextShowsOverImages() const override { return true; }
  void Forget() override { crosshair_.Forget(); }

 private:
  CrosshairTrack crosshair_;
};

}  // namespace qor
