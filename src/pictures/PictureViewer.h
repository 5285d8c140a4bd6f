#pragma once
// The picture viewer: a GIF picture as a level of its own, with the hot
// areas of its hot-area file selected and followed like links.
#include <cstdint>
#include <string_view>

#include "document/HypertextFormat.h"
#include "document/Loader.h"

namespace qor {

struct HotArea {
  uint16_t flags = 0;               // the link flags: reference, sameDocument, runProgram
  char labelName[kLabelSize] = {};  // the fields of a link
  char target[kTargetSize] = {};    // upper case
  char caption[26] = {};
  bool cellPlaced = false;
  uint16_t column = 0, row = 0;                       // 1-based text cell of the caption
  uint16_t left = 0, top = 0, right = 0, bottom = 0;  // pixels, edges included
  HotArea* next = nullptr;
  HotArea* previous = nullptr;
};

struct PictureState {
  bool pictureActive = false;   // a picture is the current level
  bool hotAreasLoaded = false;  // it has hot areas
  // As long as a text's name: a link's name (51 characters) may have the
  // directory of the text or picture holding the link put before it.
  char pictureFileName[kFileNameSize] = {};
  char hotAreaFileName[kFileNameSize] = {};
  HotArea* currentHotArea = nullptr;
};

const PictureState& ThePictureState();
// Names the picture file to decode (PreparePicture does it for a link).
void SetPictureFileName(std::string_view name);

bool PreparePicture(const char* name);  // name: up to kFileNameSize - 1 characters
void LoadHotAreas();
void ShowPicture();
void DiscardPicture();
void SavePictureHeader();
void LeaveGraphics();
void ResumePicture();
void RedisplayPicture();
void SelectNextHotArea();
void SelectPreviousHotArea();
bool HotAreaAt(int x, int y);
uint16_t CurrentHotAreaIndex();
void SelectHotAreaByIndex(uint16_t n);
void DrawAllHotAreas();
// The picture's graphics mode is on the display (false during a text interlude).
bool GraphicsOnScreen();
// Puts the viewer and every picture module beneath it (decoder, header,
// graphics modes, crosshair, graphics library) back into their start state.
// Installs LeaveGraphics and ResumePicture as the text interludes' brackets.
void InstallPictureInterlude();

void ResetPictureViewer();

}  // namespace qor
