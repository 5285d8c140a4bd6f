#pragma once
// " Allgemeine Konfiguration ": the general options and the title line text,
// edited on working copies and applied only when the user confirms.
namespace qor {

// Runs the dialog; F10 or "Diese Konfiguration abspeichern" applies the
// options (the latter writes the settings file first), ESC discards them.
void ConfigurationDialog();

}  // namespace qor
