#include "platform/host/HostProcessRunner.h"

#include <spawn.h>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qor {

int HostProcessRunner::Run(const std::vector<std::string>& argv) {
  if (argv.empty()) return kCannotStart;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn reports a failed exec to the caller, so "cannot start" is
  // told apart from a program that ran and failed.
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return kCannotStart;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return kCannotStart;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Ended by a signal: reported like a DOS program ended by Ctrl-C (type 1).
  return 0x0100 | (WIFSIGNALED(status) ? (WTERMSIG(status) & 0xFF) : 0);
}

}  // namespace qor
