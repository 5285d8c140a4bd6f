#pragma once
// Runs the real program on the in-memory machine: a scripted console, a
// file tree, simulated time. A scenario ends when its script is used up or
// when the program ends.
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Printer.h"
#include "support/MemoryConsole.h"
#include "support/MemoryFileSystem.h"
#include "support/MemoryPrinter.h"

namespace qor::test {

struct ProgramEnded {
  int status;
};

class ProgramHarness {
 public:
  ProgramHarness();
  ~ProgramHarness();
  ProgramHarness(const ProgramHarness&) = delete;
  ProgramHarness& operator=(const ProgramHarness&) = delete;

  // Runs MainLoop with the arguments until the script is exhausted (false)
  // or the program ends (true, status in exitStatus).
  bool Run(const std::vector<std::string>& arguments = {});

  // The screen as UTF-8 rows, for messages when a check fails.
  std::string ScreenDump() const;
  // True when some row of the shown screen contains the UTF-8 text.
  bool ScreenContains(const std::string& utf8) const;

  MemoryConsole console;
  MemoryFileSystem files;
  MemoryPrinter printer;  // no scenario prints to the host
  int exitStatus = -1;
  bool ended = false;
};

}  // namespace qor::test
