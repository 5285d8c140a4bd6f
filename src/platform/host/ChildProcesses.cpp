/*
 * Keeps the process ids of running children in a fixed table, so that a signal handler can end and
 * reap them without allocating or locking. TrackChild fills a slot and ForgetChild frees it.
 * EndRunningChildren checks the table, then leaves the signalling, waiting and clearing to
 * EndChildren.
 */
#include "platform/host/ChildProcesses.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>

namespace qor {

namespace {
// Read by the signal handlers: plain slots, 0 when free.
volatile sig_atomic_t children[kMaxTrackedChildren] = {};

bool Reaped(pid_t pid) {
  int status = 0;
  const pid_t r = waitpid(pid, &status, WNOHANG);
  // ECHILD counts as ended too: the child was already waited for elsewhere, and polling on would
  // only use up the grace time.
  return r == pid || (r < 0 && errno == ECHILD);
}
}  // namespace

void TrackChild(pid_t pid) {
  // 0 marks a free slot, and a negative id would turn the group signals onto something else.
  if (pid <= 0) return;
  for (auto& slot : children)
    if (slot == 0) {
      slot = pid;
      return;
    }
}

void ForgetChild(pid_t pid) {
  for (auto& slot : children)
    if (slot == pid) slot = 0;
}

bool ChildrenRunning() {
  for (const auto& slot : children)
    if (slot != 0) return true;
  return false;
}

bool EndRunningChildren(int sig, int graceMs) {
  if (!ChildrenRunning()) return false;
  EndChildren(sig, graceMs);
  return true;
}

void EndChildren(int sig, int graceMs) {
  // A handler may interrupt code that has yet to read errno.
  const int savedErrno = errno;
  for (const auto& slot : children)
    if (slot > 0) {
      kill(-static_cast<pid_t>(slot), sig);
      kill(static_cast<pid_t>(slot), SIGCONT);  // a stopped child must run to end
      kill(-static_cast<pid_t>(slot), SIGCONT);
    }
  constexpr int kStepMs = 10;
  for (int waited = 0;; waited += kStepMs) {
    bool left = false;
    for (auto& slot : children) {
      if (slot <= 0) continue;
      if (Reaped(static_cast<pid_t>(slot)))
        slot = 0;
      else
        left = true;
    }
    if (!left) break;
    // With graceMs 25 the polls come at 0, 10, 20 and 30, and the last one kills; with 0 the first
    // does.
    if (waited >= graceMs) {
      for (auto& slot : children)
        if (slot > 0) {
          kill(-static_cast<pid_t>(slot), SIGKILL);
          kill(static_cast<pid_t>(slot), SIGKILL);
          int status = 0;
          while (waitpid(static_cast<pid_t>(slot), &status, 0) < 0 && errno == EINTR) {
          }
          slot = 0;
        }
      break;
    }
    timespec ts{0, kStepMs * 1000000L};
    nanosleep(&ts, nullptr);
  }
  errno = savedErrno;
}

}  // namespace qor
