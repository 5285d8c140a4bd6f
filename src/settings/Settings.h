#pragma once
// The general settings of the viewer.
#include <cstring>
#include <string_view>

namespace qor {

inline constexpr int kTitleSize = 51;

struct Settings {
  bool leftHandedMouse = false;  // swaps the action and the back button
  bool mouseBarUnlabelled = true;
  bool menuBarShown = true;
  bool cursorKeysSelectLinks = false;
  // Code page 437; a shorter text ends at its first zero byte. All 51 bytes
  // are kept, since the settings file stores them as held.
  char title[kTitleSize] = {};

  std::string_view TitleText() const { return {title, strnlen(title, kTitleSize)}; }
};

const Settings& TheSettings();
void SetLeftHandedMouse(bool on);
void SetMouseBarUnlabelled(bool on);
void SetMenuBarShown(bool on);
void SetCursorKeysSelectLinks(bool on);
// The title's bytes (code page 437), at most 51 of them; the rest become zero.
void SetTitle(std::string_view bytes);
void ResetSettings();

}  // namespace qor
