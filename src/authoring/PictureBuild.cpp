// The picture blocks of a build: a picture of a size and colour count, drawn
// by the commands that follow, written as GIF.
#include "authoring/GifEncoder.h"
#include "authoring/SourceBuilder.h"

namespace qordoc::building {

// A wrong argument or a raster that cannot be made returns early; block_ becomes Picture only once
// the picture stands in pictures_.
void Builder::StartPicture(const std::string& name, const std::vector<Argument>& args) {
  unsigned long w = 0, h = 0, colours = 0;
  if (args.size() != 4 || !Number(args[1], 4096, w) || !Number(args[2], 4096, h) || !Number(args[3], 256, colours)) {
    Error("usage: @picture NAME.GIF WIDTH HEIGHT COLOURS");
    return;
  }
  PictureFileBlock p;
  std::string why;
  if (!NewRaster(static_cast<int>(w), static_cast<int>(h), static_cast<int>(colours), p.raster, why)) {
    Error(why);
    return;
  }
  // Only a warning: the picture is still built.
  if (ModeForSize(static_cast<int>(w), static_cast<int>(h), static_cast<int>(colours)) == 0)
    Warn("the viewer does not show a " + std::to_string(w) + "x" + std::to_string(h) + " picture with " +
         std::to_string(colours) + " colours");
  p.name = name;
  p.file = file_;
  p.line = line_;
  pictures_.push_back(std::move(p));
  block_ = Block::Picture;
}

// Draws on the latest picture, so a StartPicture has to have succeeded before. A failed command is
// reported and the picture stays in the list.
void Builder::PictureLine(std::string_view line) {
  std::string why;
  if (!DrawCommand(pictures_.back().raster, line, why)) Error(why);
}

// Runs after the last drawing command, since each raster is encoded as it then stands. The place
// passed on is the one StartPicture kept.
void Builder::FinishPictures() {
  for (const PictureFileBlock& p : pictures_) Output(p.name, p.file, p.line, EncodeGif(p.raster), OutputKind::Picture);
}

}  // namespace qordoc::building
