/*
 * Turns the arguments after a command's name into options, values and files, and stops at the
 * first one it cannot take, with the reason in why, which the caller can hand to UsageError for
 * exit status 2.
 */
#include <cstdio>

#include "Commands.h"
#include "DocumentFiles.h"
#include "platform/machine/FileService.h"

namespace qordoc {

int UsageError(const std::string& problem, const char* usage) {
  std::fprintf(stderr, "qordoc: %s\n\n%s", problem.c_str(), usage);
  return 2;
}

bool ParseCommandLine(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions, bool werror,
                      bool drives, CommandLine& out, std::string& why) {
  out = CommandLine{};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool taken = false;
    for (const std::string& option : valueOptions) {
      if (a != option) continue;
      if (i + 1 >= args.size()) {
        why = option + " needs a value";
        return false;
      }
      // The increment steps over the value, so it is not read as an option or a file even when it
      // starts with a dash.
      out.values[option] = args[++i];
      taken = true;
    }
    if (taken) continue;
    if (werror && a == "--werror") {
      out.werror = true;
    } else if (drives && a.rfind("--drive=", 0) == 0) {
      // --drive=X:DIR, as qor takes it.
      if (a.size() < 11 || a[9] != ':' || !std::isalpha(static_cast<unsigned char>(a[8]))) {
        why = "--drive wants X:DIR";
        return false;
      }
      // In --drive=C:/tmp the letter is character 8, the colon 9, and the directory starts at 10.
      qor::SetDriveRoot(a[8], AbsoluteHostPath(a.substr(10)));
    } else if (a.size() > 1 && a[0] == '-') {
      why = "unknown option " + a;
      return false;
    } else {
      out.files.push_back(a);
    }
  }
  return true;
}

}  // namespace qordoc
