#include "platform/host/HostProcessRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/ChildProcesses.h"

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

// The terminal as the viewer holds it while a child runs: the foreground
// goes to the child's group and comes back to the viewer's on every way
// out, a failed start included (the child may have taken the foreground
// before its exec failed, and a viewer left in the background cannot read
// its keys: an orphaned group even gets a hangup for trying).
class TerminalForeground {
 public:
  TerminalForeground() : tty_(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    owned_ = tty_ >= 0 && tcgetpgrp(tty_) == getpgrp();
  }
  ~TerminalForeground() {
    TakeBack();
    if (tty_ >= 0) close(tty_);
  }
  TerminalForeground(const TerminalForeground&) = delete;
  TerminalForeground& operator=(const TerminalForeground&) = delete;
  bool Owned() const { return owned_; }
  int Descriptor() const { return tty_; }
  void GiveTo(pid_t group) {
    if (owned_) Foreground(tty_, group);
  }
  void TakeBack() {
    if (owned_) Foreground(tty_, getpgrp());
  }

 private:
  int tty_;
  bool owned_ = false;
};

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
  TerminalForeground terminal;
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
  if (terminal.Owned()) posix_spawn_file_actions_addtcsetpgrp_np(&actions, terminal.Descriptor());
#endif
  pid_t pid = 0;
  // posix_spawn reports a failed exec to the caller, so "cannot start" is
  // told apart from a program that ran and failed.
  const int started = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (started != 0) return kCannotStart;
  TrackChild(pid);
  terminal.GiveTo(pid);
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
    terminal.TakeBack();
    raise(SIGTSTP);
    terminal.GiveTo(pid);
    kill(-pid, SIGCONT);
  }
  ForgetChild(pid);
  terminal.TakeBack();
  if (status == -1) return kCannotStart;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Ended by a signal: reported like a DOS program ended by Ctrl-C (type 1).
  return 0x0100 | (WIFSIGNALED(status) ? (WTERMSIG(status) & 0xFF) : 0);
}

}  // namespace qor
