#pragma once
// The program's body: start-up, the one loop that polls and dispatches, shutdown.
#include <string>
#include <vector>

#include "screen/HoldRepeat.h"
#include "screen/Input.h"

namespace qor {

struct MainState {
  InputEvent mainEvent;
  bool exitRequested = false;
  bool selectFirstLinkPending = false;
  // The key of this turn stands for a step on a mouse bar, not a cursor key.
  bool fromMouseBar = false;
  // The button held on a line half of a mouse bar repeats like a key.
  HoldRepeat mouseBarHold;
  int mouseBarRow = -1;
};
// The loop's own record, shared with its event handlers (TextEvents, PictureEvents).
MainState& TheMainState();

// The whole program; arguments are the command line without the program name.
// Returns the exit status when the program ends.
int MainLoop(const std::vector<std::string>& arguments);
void InitMainState();
// The loop selects the page's first link at its next turn.
void RequestFirstLinkSelection();
// The loop ends the program at its next turn (after "&Ende", "e", F10 + "Ja").
void RequestExit();
// The first "*.ZXT" file, in directory order, of a directory given as the
// directory part of a DOS name ("" for the current one); name is that part
// followed by the file's name.
bool FindStartupText(const std::string& directory, std::string& name);
void StartupLoad(const std::vector<std::string>& arguments);
void LoadWithWaitBox();
// Tears the screen down and ends the program.
[[noreturn]] void ShutDown();
// The exit question; true when the answer was "Ja".
bool AskExitQuestion();

// What the main event does on a text page, and on a picture with hot areas.
void HandleTextEvent();
void HandlePictureEvent();

void ResetMainState();

}  // namespace qor
