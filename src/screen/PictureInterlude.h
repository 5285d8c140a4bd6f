#pragma once
// Brackets for a text interlude (a message, the help screens) while a picture
// is shown. The picture viewer installs them at start-up; until then there
// is no picture, and a blank screen is a plain black window.
namespace qor {

struct PictureInterlude {
  bool (*pictureActive)() = nullptr;
  bool (*inGraphicsMode)() = nullptr;  // unset: the same as pictureActive
  void (*leaveGraphics)() = nullptr;
  void (*resumePicture)() = nullptr;
  void (*blankScreen)() = nullptr;  // hides the whole text screen
};
void SetPictureInterlude(const PictureInterlude& interlude);

bool InterludePictureActive();
bool InterludeInGraphics();
void InterludeLeave();
void InterludeResume();
void InterludeBlank();

void ResetPictureInterlude();

}  // namespace qor
