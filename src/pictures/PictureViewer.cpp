/*
 * Takes a GIF picture from its file name to the screen, tracks the selected hot area and steps
 * aside for text interludes. PreparePicture checks the header and the hot-area file before it
 * changes the stored names and the mode geometry; LoadHotAreas and ShowPicture work from what it
 * left. The hot areas form a circular list owned here, and currentHotArea points into it, so the
 * two must change together. LeaveGraphics keeps the rows and areas, from which ResumePicture
 * brings the picture back, decoding the file again if the rows were not kept.
 */
#include "pictures/PictureViewer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/ProgramState.h"
#include "document/Loader.h"
#include "pictures/CoverWindow.h"
#include "pictures/GraphicsCursor.h"
#include "pictures/GraphicsModes.h"
#include "pictures/HotAreaDrawing.h"
#include "pictures/HotAreaFile.h"
#include "pictures/PictureDecoding.h"
#include "pictures/PictureHeader.h"
#include "platform/GraphicsPresenter.h"
#include "platform/Machine.h"
#include "platform/machine/FileService.h"
#include "platform/machine/GraphicsLibrary.h"
#include "platform/machine/GraphicsPresentation.h"
#include "platform/machine/HeapBudget.h"
#include "screen/BoxWindow.h"
#include "screen/Input.h"
#include "screen/MessageBoxes.h"
#include "screen/PictureInterlude.h"

namespace qor {

namespace {

struct ViewerState {
  bool graphicsOnScreen = false;
  HotArea* ring = nullptr;
  HotAreaColours colours;
  PictureHeader savedPictureHeader;
};
PictureState picture;
ViewerState viewer;

void CopyName(char (&field)[kFileNameSize], std::string_view name) {
  // The zero fill supplies the terminator, as at most kFileNameSize - 1 characters are copied.
  std::memset(field, 0, sizeof field);
  std::memcpy(field, name.data(), name.size() < kFileNameSize - 1 ? name.size() : kFileNameSize - 1);
}

}  // namespace

const PictureState& ThePictureState() { return picture; }

void SetPictureFileName(std::string_view name) {
  const size_t n = std::min(name.size(), sizeof picture.pictureFileName - 1);
  std::memcpy(picture.pictureFileName, name.data(), n);
  picture.pictureFileName[n] = 0;
}

bool GraphicsOnScreen() { return viewer.graphicsOnScreen; }

bool PreparePicture(const char* name) {
  const ModeGeometry& g = TheModeGeometry();
  if (!g.egaPresent && !g.vgaPresent) {
    ShowMessage(Cp437("Keine EGA/VGA Karte installiert.").view(), "", "");
    return false;
  }
  const std::string pictureName(name, strnlen(name, kFileNameSize - 1));
  // The shown picture's mode and flags are kept as well: a refused picture
  // must leave the one on the screen able to come back.
  const PictureFlags shownFlags = ThePictureFlags();
  // Must come before ReadPictureHeader, which overwrites the one current header.
  SavePictureHeader();
  ReadPictureHeader(pictureName.c_str());
  // Only the header and the flags that describe the shown picture go back; headerFault, its reason
  // and unsupportedPicture keep the verdict on the refused one.
  auto refuse = [&shownFlags] {
    RestoreShownPicture(viewer.savedPictureHeader, shownFlags);
    return false;
  };
  if (ThePictureFlags().headerFault || ThePictureFlags().unsupportedPicture) return refuse();
  const std::string hotName = IndexFileNameFor(pictureName);
  if (HotAreaFileRejected(hotName)) return refuse();
  // The names change only after both checks, since RedisplayPicture may have to decode the shown
  // picture's file again.
  CopyName(picture.pictureFileName, pictureName);
  CopyName(picture.hotAreaFileName, hotName);
  SetModeGeometry(ThePictureFlags().pictureMode);
  return true;
}

// The old selection points into the ring freed here, so both ways out set it anew. A missing
// hot-area file just means a picture without areas; otherwise the ring's entry node starts out
// selected.
void LoadHotAreas() {
  FreeHotAreaRing(viewer.ring);
  const std::string name(picture.hotAreaFileName, strnlen(picture.hotAreaFileName, kFileNameSize - 1));
  if (!FileExists(name)) {
    picture.hotAreasLoaded = false;
    picture.currentHotArea = nullptr;
    return;
  }
  viewer.ring = ReadHotAreaFile(name, viewer.colours);
  picture.hotAreasLoaded = viewer.ring != nullptr;
  picture.currentHotArea = viewer.ring;
}

void ShowPicture() {
  const PictureHeader& h = ThePictureHeader();
  // Paragraphs of 16 bytes, rounded up per plane row plus one more. For 640 x 480 in 16 colours a
  // row has 80 bytes per plane: (5 + 1) * 4 * 480 = 11520, so more than 12480 must be free for the
  // rows to be kept.
  const uint16_t need =
      static_cast<uint16_t>((static_cast<uint16_t>((h.bytesPerRow + 15) / 16) + 1) * h.planeCount * h.height);
  const bool roomToKeep = static_cast<uint32_t>(need) + 960 < LargestFreeParagraphs();
  DecodePicture(roomToKeep ? DecodedRows::kAlsoKept : DecodedRows::kScreenOnly);
  viewer.graphicsOnScreen = true;
  picture.pictureActive = true;
}

void DiscardPicture() {
  FreeRowStore();
  FreeHotAreaRing(viewer.ring);
  picture.currentHotArea = nullptr;
  picture.pictureActive = false;
  picture.hotAreasLoaded = false;
  // With the store freed, RedisplayPicture must not try to draw from it.
  SetRowsKeptInMemory(false);
}

void SavePictureHeader() { viewer.savedPictureHeader = ThePictureHeader(); }

void LeaveGraphics() {
  // A repeated call in text mode changes nothing.
  if (TheModeGeometry().currentMode == 3) return;
  SetPictureMode(3);
  LowerCoverWindow();
  viewer.graphicsOnScreen = false;
}

void ResumePicture() {
  // RedisplayPicture brings back the picture alone, so the areas are drawn in a step of their own.
  if (!viewer.graphicsOnScreen) RedisplayPicture();
  if (picture.hotAreasLoaded) DrawAllHotAreas();
}

void RedisplayPicture() {
  // LeaveGraphics undoes these two steps in reverse: mode first, then the cover window.
  RaiseCoverWindow();
  SetPictureMode(ThePictureFlags().pictureMode);
  if (ThePictureFlags().keptInMemory) {
    RedrawFromRowStore();
  } else {
    if (TheRowStore().head) {
      SavePictureHeader();
      FreeRowStore();
      // The speaker says that the file is read again.
      TheConsole().Bell();
      TheConsole().Delay(200);
    }
    DecodePicture(DecodedRows::kScreenOnly);
  }
  viewer.graphicsOnScreen = true;
}

namespace {
// Draws the selected area plain again and the new one selected.
void MoveSelection(HotArea* to) {
  HideGraphicsCursor();
  // The old area is drawn first, so where the two overlap the new selection ends up on top.
  if (picture.currentHotArea) DrawHotArea(*picture.currentHotArea, viewer.colours);
  picture.currentHotArea = to;
  DrawSelectedHotArea(*to, viewer.colours);
  ShowGraphicsCursor();
}
}  // namespace

void SelectNextHotArea() {
  HotArea* current = picture.currentHotArea;
  // A ring of one links to itself and leaves nothing to move to; in a longer one the last area
  // leads on to the first.
  if (!current || current->next == current) return;
  MoveSelection(current->next);
}

void SelectPreviousHotArea() {
  HotArea* current = picture.currentHotArea;
  if (!current || current->previous == current) return;
  MoveSelection(current->previous);
}

// True only if the point lies in the area already selected. A hit on another area selects it and
// returns false, as a miss does, so a second call at the same point is what returns true. Where
// areas overlap, the first in ring order wins.
bool HotAreaAt(int x, int y) {
  if (!picture.hotAreasLoaded || !viewer.ring) return false;
  // A negative coordinate becomes large: -1 turns into 65535, beyond any smaller right or bottom
  // edge.
  const uint16_t ux = static_cast<uint16_t>(x), uy = static_cast<uint16_t>(y);
  HotArea* a = viewer.ring;
  HotArea* found = nullptr;
  do {
    if (a->left <= ux && ux <= a->right && a->top <= uy && uy <= a->bottom) {
      found = a;
      break;
    }
    a = a->next;
  } while (a != viewer.ring);
  if (!found) return false;
  if (found == picture.currentHotArea) return true;
  MoveSelection(found);
  return false;
}

// The 1-based place of the selection in the ring, 0 for none. Unlike the pointer, the number stays
// usable after LoadHotAreas has built new nodes; SelectHotAreaByIndex turns it back into a
// selection.
uint16_t CurrentHotAreaIndex() {
  if (!picture.hotAreasLoaded || !viewer.ring || !picture.currentHotArea) return 0;
  uint16_t n = 1;
  for (HotArea* a = viewer.ring; a != picture.currentHotArea; a = a->next) {
    // Back at the start without a match: stop here, or the walk would circle forever.
    if (a->next == viewer.ring) return 0;
    ++n;
  }
  return n;
}

void SelectHotAreaByIndex(uint16_t n) {
  if (!picture.hotAreasLoaded || !viewer.ring || n == 0) return;
  HotArea* a = viewer.ring;
  // n = 3 takes two steps from the entry node. Nothing is drawn here, and too large an n leaves
  // the selection as it was.
  for (uint16_t i = 1; i < n; ++i) {
    a = a->next;
    if (a == viewer.ring) return;  // fewer records than n
  }
  picture.currentHotArea = a;
}

void DrawAllHotAreas() {
  if (!viewer.ring) return;
  HideGraphicsCursor();
  HotArea* a = viewer.ring;
  do {
    DrawHotArea(*a, viewer.colours);
    a = a->next;
  } while (a != viewer.ring);
  // Drawn once more after all the others, so that no overlapping neighbour covers the selected
  // look.
  if (picture.currentHotArea) DrawSelectedHotArea(*picture.currentHotArea, viewer.colours);
  ShowGraphicsCursor();
}

void InstallPictureInterlude() {
  PictureInterlude hooks;
  hooks.pictureActive = [] { return ThePictureState().pictureActive; };
  hooks.leaveGraphics = LeaveGraphics;
  hooks.resumePicture = ResumePicture;
  hooks.blankScreen = [] {
    if (!WindowIsOpen(CoverWindow())) {
      OpenWindow(ScreenBox(kGreyOnBlack));
      return;
    }
    PutOnTop(CoverWindow());
  };
  SetPictureInterlude(hooks);
}

void ResetPictureViewer() {
  // Has to precede the assignment to viewer below, which drops the pointer to the ring.
  FreeHotAreaRing(viewer.ring);
  ResetGifDecoder();
  ResetPictureHeader();
  ResetGraphicsCursor();
  ResetGraphicsLibrary();
  ResetGraphicsPresentation();
  ResetGraphicsModes();
  viewer = ViewerState{};
  picture = PictureState{};
}
namespace {
const StateReset pictureViewerReset(StateFloor::kPictures, ResetPictureViewer);
}  // namespace

}  // namespace qor
