#pragma once
// The two help pages on F1 and the info box of "Programminfo".
namespace qor {

// The help pages; installed as the hook of the F1 key, so they open from any loop that reads keys.
void ShowHelp();
// The product banner and what this program is.
void ShowInfoBox();
// Start-up: the help pages become the F1 hook, and the hook is enabled.
void InstallHelpScreens();

}  // namespace qor
