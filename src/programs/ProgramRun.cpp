#include "programs/ProgramRun.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include "base/LocaleEncoding.h"
#include "platform/Machine.h"
#include "platform/Processes.h"
#include "platform/machine/FileService.h"

namespace qor {

namespace {

// The interpreter for batch files when COMSPEC names none.
constexpr const char* kDefaultInterpreter = "/bin/sh";

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

}  // namespace

uint16_t RunProgram(const std::string& name, const std::string& arguments) {
  const std::string directory = TheFiles().CurrentDirectory();
  std::string host;
  const bool found = ResolveDosName(name, host);
  std::vector<std::string> argv;
  if (name.find(".BAT") != std::string::npos) {
    // Batch files run through the interpreter; their arguments are not passed.
    const char* comspec = std::getenv("COMSPEC");
    if (comspec && *comspec) {
      argv = {comspec, "/C", found ? host : Cp437ToLocale(name)};
    } else {
      // The default interpreter is given the file itself, never a command
      // string, so nothing in the name is parsed as shell syntax.
      if (!found) return kProgramNotStarted;
      argv = {kDefaultInterpreter, host};
    }
  } else {
    if (!found) return kProgramNotStarted;
    argv.push_back(host);
    // The words keep the upper case of the target but reach the program in
    // the locale's encoding, as every other argument on the host does.
    for (const std::string& w : Words(arguments)) argv.push_back(Cp437ToLocale(w));
  }
  TheConsole().Suspend();
  const int status = TheProcesses().Run(argv);
  // What the program wrote stays in view; the caller's message goes over it.
  TheConsole().ResumeOverOutput();
  TheFiles().ChangeDirectory(directory);
  return status == kCannotStart ? kProgramNotStarted : static_cast<uint16_t>(status);
}

}  // namespace qor
