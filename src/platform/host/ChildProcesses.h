#pragma once
// The children the viewer runs (a program link's program, a print command),
// each the leader of a process group of its own, so that a signal ending
// the viewer ends them too, and they are reaped before the terminal is
// given back. The signal side is async-signal-safe.
#include <sys/types.h>

namespace qor {

inline constexpr int kMaxTrackedChildren = 8;

void TrackChild(pid_t pid);
void ForgetChild(pid_t pid);
// Sends sig to every tracked child's process group and reaps them; one that
// has not ended after graceMs is killed. Safe in a signal handler.
void EndChildren(int sig, int graceMs);
// A tracked child is running.
bool ChildrenRunning();
// What a signal that ends the viewer does first (the terminal's handler
// calls it): EndChildren where any run; false when none did.
bool EndRunningChildren(int sig, int graceMs);

}  // namespace qor
