#pragma once
// The fixed stack of rows around the 20-row text window.
#include "platform/machine/WindowService.h"

namespace qor {

struct ScreenLayout {
  Window titleWindow = kNoWindow;
  Window statusWindow = kNoWindow;
  Window infoLineWindow = kNoWindow;
  Window upperMouseBar = kNoWindow;
  Window lowerMouseBar = kNoWindow;
  Window textWindow = kNoWindow;
  bool built = false;
  bool builtWithMenuBar = true;
};
ScreenLayout& Layout();

void DetectDisplay();
void BuildScreen();
void TearDownScreen();
void DrawTitleLine();

void ResetScreenLayout();

}  // namespace qor
