#pragma once
// The 15 colour settings every element of the interface draws with, in the
// fixed order the colour file and the colour dialogs use.
#include <cstdint>

#include "platform/FileSystem.h"

namespace qor {

// The bytes are kept as the colour file holds them, also above 15; whatever
// draws with a pair takes each number modulo 16, so that a damaged file can
// neither spill a foreground into the background nor index past a table.
struct ColourPair {
  uint8_t foreground = 7;
  uint8_t background = 0;
  uint8_t Attribute() const { return static_cast<uint8_t>((background % 16) * 16 + foreground % 16); }
};

enum ColourEntry : int {
  TextColour = 1,
  LinkColour,
  SelectedLinkColour,
  BarColour,
  StatusColour,
  ErrorColour,
  SearchColour,
  SearchInverseColour,
  LoadColour,
  LoadInverseColour,
  MenuColour,
  MenuBarColour,
  MenuHotkeyColour,
  MenuBarHotkeyColour,
  HighlightColour,
};
inline constexpr int kColourEntries = 15;

struct ColourScheme {
  ColourPair entries[kColourEntries + 1];  // index 1..15
  // Derived by RecomputeDerivedColours.
  uint8_t linkAttribute = 0;
  uint8_t selectedLinkAttribute = 0;
  uint8_t highlightAttribute = 0;
  ColourPair loadWorkingColour;
};

const ColourScheme& TheColourScheme();
inline const ColourPair& Colour(ColourEntry e) { return TheColourScheme().entries[e]; }
// Changes one entry (the colour dialogs); the derived attributes follow with
// RecomputeDerivedColours.
void SetColour(ColourEntry e, const ColourPair& pair);
// Makes the pair the current window's text colours.
void UseColour(const ColourPair& pair);
inline void UseColour(ColourEntry e) { UseColour(Colour(e)); }
// The label the colour list shows for an entry, in code page 437.
const char* ColourLabel(ColourEntry e);

// The display kind; set before start-up proper.
bool MonochromeDisplay();
void SetMonochromeDisplay(bool monochrome);

// The colour file, opened by bare name in the current directory.
inline constexpr char kColourFileName[] = "QOR.COL";

// monochromeDisplay as the console reports it.
void DetectDisplay();
void SetDefaultColours();
void LoadColourAndSettingsFiles();
void RecomputeDerivedColours();
// Writes QOR.COL; false when it could not be written (the old file then
// stays), with the reason when asked.
bool SaveColourFile(WriteError* reason = nullptr);

void ResetColourScheme();

}  // namespace qor
