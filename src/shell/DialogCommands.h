#pragma once
// The commands behind the dialogs: each runs its dialog and then does what
// the outcome asks of the page, the levels and the document.
namespace qor {

// "Farben ändern" and the key F: the colour list, then the screen rebuilt.
void ChangeColoursCommand();
// "Allgemeine Konfiguration" and the key A.
void ConfigurationCommand();
// "Laden" and the key L: the file selector, then the chosen text as level 0.
void LoadTextCommand();

}  // namespace qor
