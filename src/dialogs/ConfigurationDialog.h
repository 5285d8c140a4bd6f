#pragma once
// " Allgemeine Konfiguration ": the general options and the title line text,
// edited on working copies and applied only when the user confirms.
namespace qor {

enum class ConfigurationOutcome {
  kDiscarded,      // ESC: nothing changed
  kApplied,        // the options took effect on the screen as it is
  kScreenRebuilt,  // the rows were rebuilt; the page must be drawn again
};

// Runs the dialog; F10 or "Diese Konfiguration abspeichern" applies the
// options (the latter writes the settings file first), ESC discards them.
ConfigurationOutcome ConfigurationDialog();

}  // namespace qor
