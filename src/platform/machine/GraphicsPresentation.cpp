/*
 * Turns the emulated display memory into frames for the console's graphics presenter, with 16 ms
 * or more between ordinary frames. PresentGraphics renders when the generation counter has moved,
 * makes a second copy without the crosshair, and hands both over with the characters still
 * visible. That copy relies on SetCrosshairOverlay having described the crosshair now in memory.
 * GraphicsFrameDueMs tells the caller when a frame held back by the time limit is due.
 */
#include "platform/machine/GraphicsPresentation.h"

#include <cstring>

#include "base/ProgramState.h"
#include "platform/machine/ConsoleFont.h"
#include "platform/machine/GraphicsLibrary.h"
#include "platform/machine/VgaMemory.h"

namespace qor {

namespace {

// Frames closer together than this are coalesced into the later one.
constexpr uint64_t kFrameMs = 16;

// What has to survive between two frames. A shownGeneration of all ones stands for "nothing shown
// yet".
struct PresentationState {
  CrosshairOverlay overlay;
  GraphicsFrame frame;
  uint64_t shownGeneration = ~0ull;
  uint64_t lastPresentMs = 0;
  bool presented = false;        // a picture is on the terminal
  std::vector<uint8_t> scratch;  // the picture without the crosshair, reused
};
PresentationState presentation;

// Puts the saved background of the crosshair into the picture copy.
void RemoveCrosshair(std::vector<uint8_t>& rgb, int width, int height) {
  const CrosshairOverlay& o = presentation.overlay;
  if (!o.drawn) return;
  for (int line = 0; line < 17; ++line) {
    const int y = o.top + line;
    if (y < 0 || y >= height) continue;
    // In the linear layout left counts pixels and one saved byte is one pixel.
    if (o.linear && o.linearSave) {
      for (int i = 0; i < 17; ++i) {
        const int x = o.left + i;
        if (x < width) ValueRgb(o.linearSave[line][i], &rgb[(static_cast<size_t>(y) * width + x) * 3]);
      }
    } else if (!o.linear && o.planarSave) {
      // In the planar layout left counts bytes, and three bytes per line are saved: left 5, byte
      // 1, bit 2 is pixel 50.
      for (int b = 0; b < 3; ++b)
        for (int bit = 0; bit < 8; ++bit) {
          const int x = (o.left + b) * 8 + bit;
          if (x >= width) continue;
          // Collects the pixel value from one bit of each plane; bits set in planes 0 and 2 give
          // 5.
          uint8_t value = 0;
          for (int p = 0; p < 4; ++p)
            if (o.planarSave[p][line][b] & (0x80 >> bit)) value |= static_cast<uint8_t>(1 << p);
          ValueRgb(value, &rgb[(static_cast<size_t>(y) * width + x) * 3]);
        }
    }
  }
}

// The characters written at text cells whose glyph pixels all still show in
// their colour in the picture (anything drawn over one since drops it).
void CollectTexts(GraphicsFrame& f) {
  // Cleared before the font test, so without a matching font the frame carries no old texts.
  f.texts.clear();
  const int cellHeight = TextCellHeight();
  const Cp437Font* font = FontForHeight(cellHeight);
  if (!font || cellHeight <= 0) return;
  for (const PlacedCharacter& p : PlacedCharacters()) {
    GraphicsText t;
    t.column = p.column;
    t.row = p.row;
    t.gridColumns = f.width / 8;
    t.gridRows = f.height / cellHeight;
    t.character = p.character;
    ValueRgb(p.colour, t.rgb);
    bool shows = font->present[p.character];
    for (int r = 0; r < cellHeight && shows; ++r)
      for (int b = 0; b < 8 && shows; ++b) {
        const int x = p.column * 8 + b, y = p.row * cellHeight + r;
        // Only the glyph's set pixels inside the picture are compared. The background may have
        // changed, and a glyph without set pixels counts as showing.
        if (!(font->rows[p.character][r] & (0x80 >> b)) || x >= f.width || y >= f.height) continue;
        // Reads the copy without the crosshair, so a crosshair lying over a character does not
        // drop it.
        shows = std::memcmp(&f.picture[(static_cast<size_t>(y) * f.width + x) * 3], t.rgb, 3) == 0;
      }
    if (shows) f.texts.push_back(t);
  }
}

}  // namespace

void SetCrosshairOverlay(const CrosshairOverlay& overlay) { presentation.overlay = overlay; }

bool PresentGraphics(Console& console) {
  // Comes before the generation test, which would otherwise skip a lost picture that has not
  // changed in memory.
  if (console.TakeLostPicture()) InvalidateGraphicsPresentation();
  GraphicsPresenter* presenter = console.Graphics();
  if (!GraphicsModeActive()) {
    // The flag is cleared right after, so the picture is removed once and not on each poll in text
    // mode.
    if (presentation.presented && presenter) presenter->Remove();
    presentation.presented = false;
    presentation.shownGeneration = ~0ull;
    return false;
  }
  if (!presenter) return false;
  const VgaState& v = TheVgaState();
  if (presentation.presented && v.generation == presentation.shownGeneration) return true;
  const uint64_t now = console.NowMs();
  // shownGeneration is not updated here, so the change stays pending and a later call shows it.
  if (presentation.presented && now - presentation.lastPresentMs < kFrameMs) return true;

  GraphicsFrame& f = presentation.frame;
  const size_t bytes = static_cast<size_t>(v.width) * v.height * 3;
  const bool sizeChanged = f.width != v.width || f.height != v.height || !presentation.presented;
  f.width = v.width;
  f.height = v.height;
  f.shown.resize(bytes);
  RenderRgb(f.shown.data());
  std::vector<uint8_t>& picture = presentation.scratch;
  picture.assign(f.shown.begin(), f.shown.end());
  // If only the crosshair moved, this copy equals the last picture: pictureChanged stays false
  // while shown differs.
  RemoveCrosshair(picture, f.width, f.height);
  f.pictureChanged = sizeChanged || picture != f.picture;
  // Swapping keeps both buffers allocated. From here on picture holds the old contents, so
  // CollectTexts must read f.picture.
  if (f.pictureChanged) f.picture.swap(picture);
  BorderRgb(f.border);
  if (f.pictureChanged) CollectTexts(f);
  f.crosshairDrawn = presentation.overlay.drawn;
  f.crosshairX = presentation.overlay.x;
  f.crosshairY = presentation.overlay.y;
  presenter->Present(f);
  presentation.presented = true;
  presentation.shownGeneration = v.generation;
  presentation.lastPresentMs = now;
  return true;
}

// Returns -1 when no frame is pending, otherwise the wait in milliseconds: 10 ms after the last
// frame it gives 6, and from 16 ms on it gives 0.
int GraphicsFrameDueMs(Console& console) {
  if (!GraphicsModeActive() || !presentation.presented || !console.Graphics()) return -1;
  if (TheVgaState().generation == presentation.shownGeneration) return -1;
  const uint64_t since = console.NowMs() - presentation.lastPresentMs;
  return since >= kFrameMs ? 0 : static_cast<int>(kFrameMs - since);
}

// The zero width makes the next frame count as resized and so as changed, and the zero time lifts
// the frame limit. presented is kept, so that leaving graphics mode still calls Remove.
void InvalidateGraphicsPresentation() {
  presentation.shownGeneration = ~0ull;
  presentation.frame.width = 0;
  presentation.lastPresentMs = 0;
}

void ResetGraphicsPresentation() { presentation = PresentationState{}; }
namespace {
const StateReset graphicsPresentationReset(StateFloor::kMachine, ResetGraphicsPresentation);
}  // namespace

}  // namespace qor
