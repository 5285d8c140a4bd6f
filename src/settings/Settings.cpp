/*
 * Keeps the one settings record: readers get a const reference, and changes go through the setters
 * or the reset.
 */
#include "settings/Settings.h"

#include <cstring>
#include "base/ProgramState.h"

namespace qor {
namespace {
Settings settings;
}
const Settings& TheSettings() { return settings; }
void SetLeftHandedMouse(bool on) { settings.leftHandedMouse = on; }
void SetMouseBarUnlabelled(bool on) { settings.mouseBarUnlabelled = on; }
void SetMenuBarShown(bool on) { settings.menuBarShown = on; }
void SetCursorKeysSelectLinks(bool on) { settings.cursorKeysSelectLinks = on; }
void SetTitle(std::string_view bytes) {
  const size_t n = bytes.size() < sizeof settings.title ? bytes.size() : sizeof settings.title;
  // Cleared before the copy, so bytes must not view this title itself; 5 bytes leave 46 zeros, 60
  // are cut to 51.
  std::memset(settings.title, 0, sizeof settings.title);
  std::memcpy(settings.title, bytes.data(), n);
}
void ResetSettings() { settings = Settings{}; }
namespace {
const StateReset settingsReset(StateFloor::kSettings, ResetSettings);
}  // namespace
}  // namespace qor
