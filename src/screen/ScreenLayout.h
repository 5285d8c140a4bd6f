#pragma once
// The fixed stack of rows around the 20-row text window.
#include "platform/machine/WindowService.h"

namespace qor {

// Rows of the text window: one page.
inline constexpr int kPageRows = 20;

struct ScreenLayout {
  Window titleWindow = kNoWindow;
  Window statusWindow = kNoWindow;
  Window infoLineWindow = kNoWindow;
  Window upperMouseBar = kNoWindow;
  Window lowerMouseBar = kNoWindow;
  Window textWindow = kNoWindow;
  bool built = false;
  bool builtWithMenuBar = true;
  bool scrollIndicatorShown = false;  // "Blättern" stands on the info line
};
const ScreenLayout& TheScreenLayout();

void BuildScreen();
void TearDownScreen();
void DrawTitleLine();
// The page viewer tells whether it left the scroll indicator on the info line.
void SetScrollIndicatorShown(bool shown);

void ResetScreenLayout();

}  // namespace qor
