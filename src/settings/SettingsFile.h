#pragma once
// The settings file QOR.SET: 'Q', version 2, four flags as 'T'/'F', the
// 51 bytes of the title.
#include <string>

#include "platform/FileSystem.h"
#include "settings/Settings.h"

namespace qor {

// Opened by bare name in the current directory.
inline constexpr char kSettingsFileName[] = "QOR.SET";

// Reads the file into the settings; false when it is absent or rejected
// (then nothing changed).
bool LoadSettingsFile(const std::string& name);
// Writes the given values; false when the file could not be written (the
// old file then stays), with the reason when asked.
bool SaveSettingsFile(const std::string& name, bool leftHandedMouse, bool mouseBarUnlabelled, bool menuBarShown,
                      bool cursorKeysSelectLinks, const char (&title)[kTitleSize], WriteError* reason = nullptr);

}  // namespace qor
