#include "platform/Machine.h"

#include <cstdio>
#include <cstdlib>

namespace qor {

namespace {

class NullFileSystem : public FileSystem {
 public:
  bool Stat(const std::string&, bool&) override { return false; }
  bool List(const std::string&, std::vector<DirEntry>&) override { return false; }
  std::unique_ptr<ByteReader> Open(const std::string&) override { return nullptr; }
  using FileSystem::WriteAtomic;
  bool WriteAtomic(const std::string&, const std::vector<uint8_t>&) override { return false; }
  std::string CurrentDirectory() override { return "/"; }
  bool ChangeDirectory(const std::string&) override { return false; }
};

class NullPrinter : public Printer {
 public:
  uint8_t Initialise() override { return kPrinterNotReadyStatus; }
  uint8_t Status() override { return kPrinterNotReadyStatus; }
  uint8_t Send(uint8_t) override { return kPrinterNotReadyStatus; }
  bool EndJob() override { return false; }
};

class NullProcessRunner : public ProcessRunner {
 public:
  int Run(const std::vector<std::string>&) override { return kCannotStart; }
};

// The null back ends live here by value, so falling back to them needs no allocation. The pointers
// are borrowed: nothing here deletes what they refer to.
struct MachineState {
  NullConsole nullConsole;
  NullFileSystem nullFiles;
  NullPrinter nullPrinter;
  NullProcessRunner nullRunner;
  Console* console = nullptr;
  FileSystem* files = nullptr;
  Printer* printer = nullptr;
  ProcessRunner* runner = nullptr;
  ProgramEndHandler endHandler = nullptr;
};
MachineState machine;

// A handler can avoid the exit only by not returning, for example by throwing. If it does return,
// std::exit still ends the process, which keeps the noreturn promise.
[[noreturn]] void EndProgram(int status) {
  if (machine.endHandler) machine.endHandler(status);
  std::exit(status);
}
}  // namespace

// Null for either argument brings back that port's null back end.
void InstallMachine(Console* console, FileSystem* files) {
  machine.console = console;
  machine.files = files;
}

Console& TheConsole() { return machine.console ? *machine.console : machine.nullConsole; }
FileSystem& TheFiles() { return machine.files ? *machine.files : machine.nullFiles; }

void InstallPrinter(Printer* printer) { machine.printer = printer; }
Printer& ThePrinter() { return machine.printer ? *machine.printer : machine.nullPrinter; }

void InstallProcessRunner(ProcessRunner* runner) { machine.runner = runner; }
ProcessRunner& TheProcesses() { return machine.runner ? *machine.runner : machine.nullRunner; }

void SetProgramEndHandler(ProgramEndHandler handler) { machine.endHandler = handler; }

void ExitProgram(int status) {
  TheConsole().Shutdown();
  EndProgram(status);
}

void ExitProgramWithMessage(const char* text, int status) {
  // The terminal must be given back before the message is printed, or the text could be lost with
  // the program's screen.
  TheConsole().Shutdown();
  std::fprintf(stderr, "%s\n", text);
  EndProgram(status);
}

}  // namespace qor
