#include "settings/SettingsFile.h"

#include <vector>

#include "settings/Settings.h"
#include "platform/machine/FileService.h"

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
  bool* flags[] = {&TheSettings().leftHandedMouse, &TheSettings().mouseBarUnlabelled,
                   &TheSettings().menuBarShown, &TheSettings().cursorKeysSelectLinks};
  bool ended = false;
  for (bool* flag : flags) {
    uint8_t f = 0;
    if (!ended && !file.ReadByte(f)) ended = true;
    *flag = !ended && f == 'T';
  }
  if (ended) {
    file.Close();
    return true;
  }
  uint8_t title[kTitleSize] = {};
  const size_t got = file.ReadBlock(title, kTitleSize);
  for (size_t i = 0; i < got; ++i) TheSettings().title[i] = static_cast<char>(title[i]);
  file.Close();
  return true;
}

bool SaveSettingsFile(const std::string& name, bool leftHandedMouse, bool mouseBarUnlabelled,
                      bool menuBarShown, bool cursorKeysSelectLinks, const char (&title)[kTitleSize],
                      WriteError* reason) {
  std::vector<uint8_t> bytes = {kMagic, kVersion};
  for (bool flag : {leftHandedMouse, mouseBarUnlabelled, menuBarShown, cursorKeysSelectLinks})
    bytes.push_back(flag ? 'T' : 'F');
  for (char c : title) bytes.push_back(static_cast<uint8_t>(c));
  return WriteWholeFile(name, bytes, reason);
}

}  // namespace qor
