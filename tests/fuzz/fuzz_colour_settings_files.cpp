// Any bytes as QOR.COL and QOR.SET, read at start-up: no crash, every
// attribute a colour is drawn with stays within its 16 colours, and what is
// read and written again reads back the same. The first byte chooses the
// display kind; the rest is split at the first 0xFF 0x00 0xFF into the
// colour file and the settings file (no marker: no settings file).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Machine.h"
#include "settings/ColourScheme.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "support/MemoryConsole.h"
#include "support/MemoryFileSystem.h"

namespace {

struct Snapshot {
  qor::ColourPair entries[qor::kColourEntries + 1];
  qor::Settings settings;
};

Snapshot Take() {
  Snapshot s;
  std::memcpy(s.entries, qor::TheColourScheme().entries, sizeof s.entries);
  s.settings = qor::TheSettings();
  return s;
}

bool Same(const Snapshot& a, const Snapshot& b) {
  for (int e = 1; e <= qor::kColourEntries; ++e)
    if (a.entries[e].foreground != b.entries[e].foreground || a.entries[e].background != b.entries[e].background)
      return false;
  return a.settings.leftHandedMouse == b.settings.leftHandedMouse &&
         a.settings.mouseBarUnlabelled == b.settings.mouseBarUnlabelled &&
         a.settings.menuBarShown == b.settings.menuBarShown &&
         a.settings.cursorKeysSelectLinks == b.settings.cursorKeysSelectLinks &&
         std::memcmp(a.settings.title, b.settings.title, qor::kTitleSize) == 0;
}

// As start-up does it: the defaults of the display kind, then the files.
void StartUp(qor::MemoryConsole& console, bool monochrome) {
  qor::ResetSettings();
  qor::ResetColourScheme();
  console.monochrome = monochrome;
  qor::SetDefaultColours();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool monochrome = data[0] & 1;
  const std::string all(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t split = all.find("\xFF\x00\xFF", 0, 3);
  qor::MemoryFileSystem files;
  files.AddFile("/QOR.COL", split == std::string::npos ? all : all.substr(0, split));
  if (split != std::string::npos) files.AddFile("/QOR.SET", all.substr(split + 3));
  static qor::MemoryConsole console;
  qor::InstallMachine(&console, &files);

  StartUp(console, monochrome);
  const Snapshot first = Take();
  // Drawing takes each number modulo 16: an attribute is one of 256 and its
  // foreground comes from the entry's foreground alone.
  for (int e = 1; e <= qor::kColourEntries; ++e) {
    const qor::ColourPair& pair = qor::TheColourScheme().entries[e];
    if ((pair.Attribute() & 0x0F) != pair.foreground % 16 || (pair.Attribute() >> 4) != pair.background % 16)
      std::abort();
  }
  // Written as read and read again: the same scheme and settings.
  if (!qor::SaveColourFile()) std::abort();
  const qor::Settings& s = qor::TheSettings();
  if (!qor::SaveSettingsFile(qor::kSettingsFileName, s.leftHandedMouse, s.mouseBarUnlabelled, s.menuBarShown,
                             s.cursorKeysSelectLinks, s.title))
    std::abort();
  StartUp(console, monochrome);
  if (!Same(first, Take())) std::abort();

  qor::ResetSettings();
  qor::ResetColourScheme();
  qor::InstallMachine(nullptr, nullptr);
  return 0;
}
