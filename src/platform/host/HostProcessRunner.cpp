#include "platform/host/HostProcessRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ChildProcesses.h"

extern char** environ;

namespace qor {

namespace {

// Gives the terminal's foreground to a process group; from the background
// that raises SIGTTOU, which is held off meanwhile.
void Foreground(int tty, pid_t group) {
  sigset_t block, previous;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &previous);
  tcsetpgrp(tty, group);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

int HostProcessRunner::Run(const std::vector<std::string>& argv) {
  if (argv.empty()) return kCannotStart;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The child leads a process group of its own, so that a signal that ends
  // the viewer can be passed to all it started; where the viewer has the
  // terminal, that group has it while the child runs (Ctrl-C, Ctrl-Z are
  // the child's), as a shell runs a job.
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  const bool foreground = tty >= 0 && tcgetpgrp(tty) == getpgrp();
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE}) sigaddset(&defaults, sig);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 35))
  // In the child before it runs, so that it never reads the terminal from the background.
  if (foreground) posix_spawn_file_actions_addtcsetpgrp_np(&actions, tty);
#endif
  pid_t pid = 0;
  // posix_spawn reports a failed exec to the caller, so "cannot start" is
  // told apart from a program that ran and failed.
  const int started = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (started != 0) {
    if (tty >= 0) close(tty);
    return kCannotStart;
  }
  TrackChild(pid);
  if (foreground) Foreground(tty, pid);
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(pid, &status, WUNTRACED);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      status = -1;
      break;
    }
    if (!WIFSTOPPED(status)) break;
    // Ctrl-Z stopped the child: the viewer stops too, giving the user's
    // shell its terminal; continued, it hands the terminal back to the child.
    if (foreground) Foreground(tty, getpgrp());
    raise(SIGTSTP);
    if (foreground) Foreground(tty, pid);
    kill(-pid, SIGCONT);
  }
  ForgetChild(pid);
  if (foreground) Foreground(tty, getpgrp());
  if (tty >= 0) close(tty);
  if (status == -1) return kCannotStart;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Ended by a signal: reported like a DOS program ended by Ctrl-C (type 1).
  return 0x0100 | (WIFSIGNALED(status) ? (WTERMSIG(status) & 0xFF) : 0);
}

}  // namespace qor
