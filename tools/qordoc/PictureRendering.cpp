/*
 * Drives the viewer's picture modules through one picture and copies the result out. These modules
 * keep state between calls, so the steps of RenderPicture must stay in order and two renderings
 * must not overlap.
 */
#include "PictureRendering.h"

#include <cstring>

#include "pictures/GraphicsModes.h"
#include "pictures/HotAreaDrawing.h"
#include "pictures/HotAreaFile.h"
#include "pictures/PictureDecoding.h"
#include "pictures/PictureHeader.h"
#include "pictures/PictureViewer.h"
#include "platform/machine/FileService.h"
#include "platform/machine/GraphicsLibrary.h"
#include "platform/machine/VgaMemory.h"

namespace qordoc {

namespace {

// A field that fills its array may have no closing NUL, so the length is bounded by the array
// size.
Bytes Field(const char* field, size_t size) { return Bytes(field, strnlen(field, size)); }

// The picture modules back in their start state, whatever happened.
struct PictureModules {
  PictureModules() {
    qor::SetGraphicsAdapter(qor::AdapterType::kVga);
    qor::ResetPictureViewer();
  }
  // Runs on the early returns as well, so a refused or damaged picture leaves no mode or state
  // behind for the next.
  ~PictureModules() {
    qor::GraphicsSetMode(3);
    qor::ResetPictureViewer();
  }
};

}  // namespace

bool RenderPicture(const std::string& dosName, RenderedPicture& out, std::string& why) {
  PictureModules modules;
  if (dosName.size() > 51 || !qor::PreparePicture(dosName.c_str())) {
    why = "the viewer refuses the picture";
    return false;
  }
  const qor::PictureFlags& flags = qor::ThePictureFlags();
  if (!qor::GraphicsSetMode(flags.pictureMode)) {
    why = "the viewer has no mode for the picture";
    return false;
  }
  if (flags.hasColourTable) qor::SetPicturePalette();
  if (const char* fault = qor::DecodePictureData(false)) {
    why = std::string("damaged picture data: ") + fault;
    return false;
  }
  out = RenderedPicture{};
  const std::string areasName(qor::ThePictureState().hotAreaFileName,
                              strnlen(qor::ThePictureState().hotAreaFileName, 51));
  if (qor::FileExists(areasName)) {
    qor::HotAreaColours colours;
    qor::HotArea* ring = qor::ReadHotAreaFile(areasName, colours);
    if (ring) {
      // The areas form a ring without a null end, so the walk stops on returning to its start.
      // Drawing them before RenderRgb puts them into the image.
      const qor::HotArea* a = ring;
      do {
        qor::DrawHotArea(*a, colours);
        out.areas.push_back({a->flags, Field(a->labelName, sizeof a->labelName), Field(a->target, sizeof a->target),
                             Field(a->caption, sizeof a->caption), a->left, a->top, a->right, a->bottom});
        a = a->next;
      } while (a != ring);
      qor::FreeHotAreaRing(ring);
    }
  }
  out.width = qor::TheVgaState().width;
  out.height = qor::TheVgaState().height;
  // RenderRgb receives only a pointer, so the buffer must have its full size first: 320 x 200
  // pixels need 192000 bytes.
  out.rgb.assign(static_cast<size_t>(out.width) * out.height * 3, 0);
  qor::RenderRgb(out.rgb.data());
  return true;
}

}  // namespace qordoc
