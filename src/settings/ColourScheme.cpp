#include "settings/ColourScheme.h"

#include "platform/machine/WindowService.h"

#include <vector>

#include "base/Cp437.h"
#include "base/ProgramState.h"
#include "platform/Machine.h"
#include "platform/machine/FileService.h"
#include "settings/SettingsFile.h"

namespace qor {

namespace {

struct ColourSchemeState {
  ColourScheme scheme;
  bool monochromeDisplay = false;
};
ColourSchemeState colours;

// QOR.COL: magic, version, display kind, then the 15 pairs in table order.
constexpr uint8_t kMagic = 'Q';
constexpr uint8_t kVersion = 2;
constexpr uint8_t kMonochromeKind = 'M';
constexpr uint8_t kColourKind = 'C';
constexpr size_t kColourFileSize = 3 + 2 * kColourEntries;

struct DefaultPair {
  uint8_t foreground, background;
};
// Index 0 is unused so that the entry numbers of the table index directly.
constexpr DefaultPair kMonochromeDefaults[kColourEntries + 1] = {
    {0, 0}, {7, 0},  {15, 0}, {0, 7}, {0, 7}, {7, 0},  {0, 7},  {15, 0},
    {0, 7}, {15, 0}, {0, 7},  {0, 7}, {7, 0}, {15, 0}, {15, 0}, {9, 0},
};
constexpr DefaultPair kColourDefaults[kColourEntries + 1] = {
    {0, 0},  {15, 0}, {10, 1}, {14, 4}, {14, 2}, {11, 4}, {0, 4},  {14, 1},
    {14, 2}, {11, 1}, {15, 4}, {15, 1}, {15, 0}, {14, 1}, {14, 0}, {0, 3},
};

constexpr auto kLabel1 = Cp437("Textfarbe");
constexpr auto kLabel2 = Cp437("Verweisfarbe");
constexpr auto kLabel3 = Cp437("Angewählter Verweis");
constexpr auto kLabel4 = Cp437("Balkenfarbe ↑ ↓");
constexpr auto kLabel5 = Cp437("Farbe der Statusanzeige");
constexpr auto kLabel6 = Cp437("Fehlermeldungen");
constexpr auto kLabel7 = Cp437("Text suchen");
constexpr auto kLabel8 = Cp437("Text suchen (invers)");
constexpr auto kLabel9 = Cp437("Laden");
constexpr auto kLabel10 = Cp437("Laden (invers)");
constexpr auto kLabel11 = Cp437("Menüfarbe");
constexpr auto kLabel12 = Cp437("Menübalken");
constexpr auto kLabel13 = Cp437("Hotkey auf Menüfarbe");
constexpr auto kLabel14 = Cp437("Hotkey auf Menübalken");
constexpr auto kLabel15 = Cp437("Hervorgehobene Textstellen");
const char* const kLabels[kColourEntries + 1] = {
    "",
    kLabel1.c_str(),
    kLabel2.c_str(),
    kLabel3.c_str(),
    kLabel4.c_str(),
    kLabel5.c_str(),
    kLabel6.c_str(),
    kLabel7.c_str(),
    kLabel8.c_str(),
    kLabel9.c_str(),
    kLabel10.c_str(),
    kLabel11.c_str(),
    kLabel12.c_str(),
    kLabel13.c_str(),
    kLabel14.c_str(),
    kLabel15.c_str(),
};

void FillDefaults() {
  const DefaultPair* set = colours.monochromeDisplay ? kMonochromeDefaults : kColourDefaults;
  for (int e = 1; e <= kColourEntries; ++e) {
    colours.scheme.entries[e].foreground = set[e].foreground;
    colours.scheme.entries[e].background = set[e].background;
  }
}

// False when the file is rejected; a file that ends early is accepted with
// the entries beyond its end left as they were.
bool ReadColourFile(const std::string& name) {
  InputFile file;
  if (!file.Open(name, 64)) return true;  // as if absent
  uint8_t b = 0;
  if (!file.ReadByte(b) || b != kMagic || !file.ReadByte(b) || b != kVersion) {
    file.Close();
    return false;
  }
  if (file.ReadByte(b)) {
    if ((b == kMonochromeKind && !colours.monochromeDisplay) || (b == kColourKind && colours.monochromeDisplay)) {
      file.Close();
      return false;
    }
    for (int e = 1; e <= kColourEntries; ++e) {
      uint8_t foreground = 0, background = 0;
      if (!file.ReadByte(foreground) || !file.ReadByte(background)) break;
      // Kept as stored: the colour dialog mends values above 15 when it is
      // opened for the entry, and drawing takes them modulo 16 until then.
      colours.scheme.entries[e].foreground = foreground;
      colours.scheme.entries[e].background = background;
    }
  }
  file.Close();
  return true;
}

}  // namespace

const ColourScheme& TheColourScheme() { return colours.scheme; }

void SetColour(ColourEntry e, const ColourPair& pair) {
  if (e >= 1 && e <= kColourEntries) colours.scheme.entries[e] = pair;
}

const char* ColourLabel(ColourEntry e) {
  if (e < 1 || e > kColourEntries) return "";
  return kLabels[e];
}

bool MonochromeDisplay() { return colours.monochromeDisplay; }
void SetMonochromeDisplay(bool monochrome) { colours.monochromeDisplay = monochrome; }

void DetectDisplay() { SetMonochromeDisplay(TheConsole().Monochrome()); }

void SetDefaultColours() {
  DetectDisplay();
  FillDefaults();
  LoadColourAndSettingsFiles();
  RecomputeDerivedColours();
}

void LoadColourAndSettingsFiles() {
  const std::string colourFile = kColourFileName;
  if (FileExists(colourFile) && !ReadColourFile(colourFile)) {
    // A rejected colour file ends the loading: the settings keep their defaults too.
    return;
  }
  LoadSettingsFile(kSettingsFileName);
}

void RecomputeDerivedColours() {
  ColourScheme& s = colours.scheme;
  s.linkAttribute = s.entries[LinkColour].Attribute();
  s.selectedLinkAttribute = s.entries[SelectedLinkColour].Attribute();
  s.highlightAttribute = s.entries[HighlightColour].Attribute();
  s.loadWorkingColour = s.entries[LoadColour];
}

bool SaveColourFile(WriteError* reason) {
  std::vector<uint8_t> bytes;
  bytes.reserve(kColourFileSize);
  bytes.push_back(kMagic);
  bytes.push_back(kVersion);
  bytes.push_back(colours.monochromeDisplay ? kMonochromeKind : kColourKind);
  for (int e = 1; e <= kColourEntries; ++e) {
    bytes.push_back(colours.scheme.entries[e].foreground);
    bytes.push_back(colours.scheme.entries[e].background);
  }
  // Written through a temporary file and a rename, and through a link only
  // onto a file that begins as this one does (magic and version); the
  // caller tells the user when that failed.
  return WriteWholeFile(kColourFileName, bytes, reason,
                        std::string_view(reinterpret_cast<const char*>(bytes.data()), 2));
}

void ResetColourScheme() {
  colours = ColourSchemeState{};
  FillDefaults();
  RecomputeDerivedColours();
}
namespace {
const StateReset colourSchemeReset(StateFloor::kSettings, ResetColourScheme);
}  // namespace

void UseColour(const ColourPair& pair) {
  SetForeground(pair.foreground);
  SetBackground(pair.background);
}

}  // namespace qor
