#include "settings/SettingsFile.h"

#include <cstring>
#include <vector>

#include "platform/machine/FileService.h"
#include "settings/Settings.h"

namespace qor {

namespace {
constexpr uint8_t kMagic = 'Q';
constexpr uint8_t kVersion = 2;
}  // namespace

bool LoadSettingsFile(const std::string& name) {
  if (!FileExists(name)) return false;
  InputFile file;
  if (!file.Open(name, 64)) return false;
  uint8_t b = 0;
  if (!file.ReadByte(b) || b != kMagic || !file.ReadByte(b) || b != kVersion) {
    file.Close();
    return false;
  }
  // A flag byte is true only as 'T'; a flag beyond the end of a short file
  // reads as false, as a byte that is not there is no 'T'.
  void (*const setters[])(bool) = {SetLeftHandedMouse, SetMouseBarUnlabelled, SetMenuBarShown,
                                   SetCursorKeysSelectLinks};
  bool ended = false;
  for (auto* set : setters) {
    uint8_t f = 0;
    if (!ended && !file.ReadByte(f)) ended = true;
    set(!ended && f == 'T');
  }
  if (ended) {
    file.Close();
    return true;
  }
  // The bytes beyond a short title stay as they were.
  char title[kTitleSize];
  std::memcpy(title, TheSettings().title, kTitleSize);
  file.ReadBlock(reinterpret_cast<uint8_t*>(title), kTitleSize);
  SetTitle(std::string_view(title, kTitleSize));
  file.Close();
  return true;
}

bool SaveSettingsFile(const std::string& name, bool leftHandedMouse, bool mouseBarUnlabelled, bool menuBarShown,
                      bool cursorKeysSelectLinks, const char (&title)[kTitleSize], WriteError* reason) {
  std::vector<uint8_t> bytes = {kMagic, kVersion};
  for (bool flag : {leftHandedMouse, mouseBarUnlabelled, menuBarShown, cursorKeysSelectLinks})
    bytes.push_back(flag ? 'T' : 'F');
  for (char c : title) bytes.push_back(static_cast<uint8_t>(c));
  // Through a link only onto a file that begins as this one does.
  return WriteWholeFile(name, bytes, reason, std::string_view(reinterpret_cast<const char*>(bytes.data()), 2));
}

}  // namespace qor
