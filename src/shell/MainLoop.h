#pragma once
// The program's body: start-up, the one loop that polls and dispatches, shutdown.
#include <string>
#include <vector>

#include "screen/Input.h"

namespace qor {

struct MainState {
  InputEvent mainEvent;
  bool exitRequested = false;
  bool selectFirstLinkPending = false;
};
// The loop's own record; it changes only through the loop and the procedures below.
const MainState& TheMainState();

// The whole program; arguments are the command line without the program name.
// Returns the exit status when the program ends.
int MainLoop(const std::vector<std::string>& arguments);
void InitMainState();
// The loop selects the page's first link at its next turn.
void RequestFirstLinkSelection();
// The loop ends the program at its next turn (after "&Ende", "e", F10 + "Ja").
void RequestExit();
// The exit is no longer asked for (the question was answered "Nein").
void CancelExitRequest();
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

// What the loop's event does on a text page, and on a picture with hot
// areas; a click is first translated in place into the key it stands for.
void HandleTextEvent(InputEvent& event);
void HandlePictureEvent(InputEvent& event);

void ResetMainState();

}  // namespace qor
