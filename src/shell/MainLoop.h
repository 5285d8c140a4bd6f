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
MainState& Main();

// The whole program; arguments are the command line without the program name.
// Returns the exit status when the program ends.
int MainLoop(const std::vector<std::string>& arguments);
void InitMainState();
// The loop selects the page's first link at its next turn.
void RequestFirstLinkSelection();
void StartupLoad(const std::vector<std::string>& arguments);
void LoadWithWaitBox();
// Tears the screen down and ends the program.
[[noreturn]] void ShutDown();
// The exit question; true when the answer was "Ja".
bool AskExitQuestion();

void HandleTextEvent();
void HandlePictureEvent();

void ResetMainState();

}  // namespace qor
