#pragma once
// The general settings of the viewer.
#include <string>

namespace qor {

struct Settings {
  // leftHandedMouse lives with the mouse state (screen/Input.h).
  bool mouseBarUnlabelled = true;
  bool menuBarShown = true;
  bool cursorKeysSelectLinks = false;
  std::string title;  // at most 51 characters, code page 437
};

Settings& TheSettings();
void ResetSettings();

}  // namespace qor
