// Every registered reset runs, the higher floors first.
#include <gtest/gtest.h>

#include <string>

#include "base/ProgramState.h"
#include "settings/Settings.h"
#include "shell/MainLoop.h"

namespace qor {
namespace {

std::string calls;
void PortsReset() { calls += "ports "; }
void ShellReset() { calls += "shell "; }
void ScreenReset() { calls += "screen "; }

// Registered in an order other than the floors'.
const StateReset portsReset(StateFloor::kPorts, PortsReset);
const StateReset shellReset(StateFloor::kShell, ShellReset);
const StateReset screenReset(StateFloor::kScreen, ScreenReset);

TEST(ProgramStateTest, ResetsRunFromTheTopFloorDown) {
  calls.clear();
  ResetProgramState();
  EXPECT_EQ(calls, "shell screen ports ");
}

TEST(ProgramStateTest, TheModulesRegisterTheirOwnResets) {
  SetMenuBarShown(false);
  RequestFirstLinkSelection();
  ResetProgramState();
  EXPECT_TRUE(TheSettings().menuBarShown);
  EXPECT_FALSE(TheMainState().selectFirstLinkPending);
}

}  // namespace
}  // namespace qor
