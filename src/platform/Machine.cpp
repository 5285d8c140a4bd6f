#include "platform/Machine.h"

#include <cstdio>
#include <cstdlib>

namespace qor {

namespace {
struct MachineState {
  NullConsole nullConsole;
  HostFileSystem hostFiles;
  Console* console = nullptr;
  FileSystem* files = nullptr;
  ProgramEndHandler endHandler = nullptr;
};
MachineState machine;

[[noreturn]] void EndProgram(int status) {
  if (machine.endHandler) machine.endHandler(status);
  std::exit(status);
}
}  // namespace

void InstallMachine(Console* console, FileSystem* files) {
  machine.console = console;
  machine.files = files;
}

Console& TheConsole() { return machine.console ? *machine.console : machine.nullConsole; }
FileSystem& TheFiles() { return machine.files ? *machine.files : machine.hostFiles; }

void SetProgramEndHandler(ProgramEndHandler handler) { machine.endHandler = handler; }

void ExitProgram(int status) {
  TheConsole().Shutdown();
  EndProgram(status);
}

void ExitProgramWithMessage(const char* text, int status) {
  TheConsole().Shutdown();
  std::fprintf(stderr, "%s\n", text);
  EndProgram(status);
}

}  // namespace qor
