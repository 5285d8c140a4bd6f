#pragma once
// The machine the program runs on: which back ends stand behind the ports.
// main installs the terminal and the host services; tests install doubles.
// Until something is installed every port is an inert null back end: no
// screen, no files, a printer that is never ready, programs that cannot start.
#include "platform/Console.h"
#include "platform/FileSystem.h"
#include "platform/Printer.h"
#include "platform/Processes.h"

namespace qor {

void InstallMachine(Console* console, FileSystem* files);
Console& TheConsole();
FileSystem& TheFiles();

void InstallPrinter(Printer* printer);  // null: the null printer
Printer& ThePrinter();

void InstallProcessRunner(ProcessRunner* runner);  // null: the null runner
ProcessRunner& TheProcesses();

// Ends the program: the console is given back first. Tests replace the
// final step so that a scenario can end without ending the test run.
using ProgramEndHandler = void (*)(int status);
void SetProgramEndHandler(ProgramEndHandler handler);
[[noreturn]] void ExitProgram(int status);
// Ends the program after a fault of the platform layer: the console is given
// back, then the text goes to standard error.
[[noreturn]] void ExitProgramWithMessage(const char* text, int status);
}  // namespace qor
