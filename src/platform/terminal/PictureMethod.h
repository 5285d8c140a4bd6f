#pragma once
// One way of showing pictures on a terminal: kitty graphics, sixel, iTerm2
// images or block symbols. The presenter (TerminalGraphics) chooses one,
// clears the terminal before a picture and stands the too-small notice in
// for it; the method sends the frame and, at the end, takes it away.
#include <functional>
#include <string>
#include <string_view>

#include "platform/GraphicsPresenter.h"
#include "platform/terminal/ScreenPlacement.h"

namespace qor {

// Where a method draws: the screen's place on the terminal, the cell size
// and the writer that sends bytes.
struct PictureSurface {
  ScreenPlacement placement;
  int cellWidth = 0, cellHeight = 0;  // pixels of a cell, 0 when unknown
  std::function<void(std::string_view)> write;
  // The cursor to a 0-based cell of the screen.
  std::string Cursor(int row, int column) const;
};

// The cursor to a 1-based cell of the terminal.
std::string CursorAt(int row, int column);

class PictureMethod {
 public:
  virtual ~PictureMethod() = default;
  // Sends the frame; whole: the terminal shows none of it yet, or the
  // picture changed.
  virtual void Present(const GraphicsFrame& f, bool whole, const PictureSurface& surface) = 0;
  // The bytes that take the picture from the terminal.
  virtual std::string RemoveBytes() const { return "\x1b[0m\x1b[2J"; }
  // The terminal draws the glyphs of text cells over an image on them: the
  // text is to be cleared before a picture.
  virtual bool TextShowsOverImages() const { return false; }
  // The terminal no longer shows what was sent: the next frame goes whole.
  virtual void Forget() = 0;
};

}  // namespace qor
