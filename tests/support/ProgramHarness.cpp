/*
 * Connects the program to the in-memory console, files and printer, runs its main loop and turns
 * the way it stops into a return value. The installed pointers lead to members of the harness, so
 * the destructor takes them out again before those members are destroyed. The program state is
 * global and is reset at both ends, so one harness at a time may exist.
 */
#include "support/ProgramHarness.h"

#include "base/ProgramState.h"

#include "dialogs/DriveTable.h"
#include "dialogs/FileSelector.h"
#include "document/Document.h"
#include "document/Loader.h"
#include "pictures/CoverWindow.h"
#include "pictures/PictureViewer.h"
#include "platform/Machine.h"
#include "platform/Printer.h"
#include "platform/TextScreen.h"
#include "platform/machine/FileService.h"
#include "platform/machine/HeapBudget.h"
#include "platform/machine/WindowService.h"
#include "programs/PagePrinting.h"
#include "screen/Input.h"
#include "screen/MenuEngine.h"
#include "screen/MessageBoxes.h"
#include "screen/ScreenLayout.h"
#include "settings/ColourScheme.h"
#include "settings/Settings.h"
#include "shell/MainLoop.h"
#include "shell/Navigation.h"
#include "shell/PageViewer.h"
#include "shell/TextSearch.h"

namespace qor::test {

namespace {
// Throwing unwinds out of MainLoop to the catch in Run, so the test process survives the program's
// end.
[[noreturn]] void ThrowProgramEnded(int status) { throw ProgramEnded{status}; }
}  // namespace

ProgramHarness::ProgramHarness() {
  ResetProgramState();
  InstallPrinter(nullptr);
  InstallMachine(&console, &files);
  InstallPrinter(&printer);
  SetProgramEndHandler(ThrowProgramEnded);
}

ProgramHarness::~ProgramHarness() {
  ResetProgramState();
  InstallPrinter(nullptr);
  SetProgramEndHandler(nullptr);
  InstallMachine(nullptr, nullptr);
}

bool ProgramHarness::Run(const std::vector<std::string>& arguments) {
  try {
    MainLoop(arguments);
  } catch (const ScriptEnded&) {
    return false;
  } catch (const ProgramEnded& end) {
    exitStatus = end.status;
    ended = true;
    return true;
  }
  // A MainLoop that simply returns counts as not ended: exitStatus and ended keep their values.
  return false;
}

std::string ProgramHarness::ScreenDump() const {
  std::string dump;
  for (int row = 0; row < kScreenRows; ++row) dump += console.RowText(row) + "\n";
  return dump;
}

bool ProgramHarness::ScreenContains(const std::string& utf8) const {
  for (int row = 0; row < kScreenRows; ++row)
    if (console.RowText(row).find(utf8) != std::string::npos) return true;
  return false;
}

}  // namespace qor::test
