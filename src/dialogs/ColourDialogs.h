#pragma once
// The dialogs that change the colour scheme: a list of its entries, and for
// one entry a chooser of foreground and background.
#include "settings/ColourScheme.h"

namespace qor {

// The German names of the 16 colours, in code page 437, index = colour number.
const char* ColourName(int colour);

// One row of the colour list: what it is called and the entry of the scheme it edits.
struct ColourListEntry {
  const char* label = nullptr;  // code page 437, 0-terminated
  ColourEntry entry = TextColour;
};

// The list on the whole scheme, then the screen rows rebuilt in the new
// colours (the page is the caller's to redraw).
void EditColourScheme();
// Shows and edits entries[0 .. count - 1] through SetColour; returns when
// closed with ESC or F10.
void ColourListDialog(ColourListEntry* entries, int count);
// Edits the pair in place; it changes only when the user confirms.
void ColourDefinitionDialog(ColourPair& pair);
// "Farbwerte speichern" and the key G: writes the colour file, and says so
// when it could not be written.
void SaveColourFileCommand();

}  // namespace qor
