#pragma once
// The machine the program runs on: which back end stands behind the
// console and the files. One function picks them (SelectBackEnd in main);
// tests install doubles.
#include "platform/Console.h"
#include "platform/FileSystem.h"

namespace qor {

void InstallMachine(Console* console, FileSystem* files);
Console& TheConsole();
FileSystem& TheFiles();

// Ends the program: the console is given back first. Tests replace the
// final step so that a scenario can end without ending the test run.
using ProgramEndHandler = void (*)(int status);
void SetProgramEndHandler(ProgramEndHandler handler);
[[noreturn]] void ExitProgram(int status);
// Ends the program after a fault of the platform layer: the console is given
// back, then the text goes to standard error.
[[noreturn]] void ExitProgramWithMessage(const char* text, int status);
}  // namespace qor
