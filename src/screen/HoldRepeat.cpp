/*
 * Turns polls of a button into steps: one at once, the next from 400 ms on, then at least 50 ms
 * apart, without catching up after late polls.
 */
#include "screen/HoldRepeat.h"

namespace qor {

bool HoldRepeatStep(HoldRepeat& hold, bool down, uint64_t nowMs) {
  if (!down) {
    hold.held = false;
    return false;
  }
  if (!hold.held) {
    hold.held = true;
    hold.downMs = hold.lastStepMs = nowMs;
    return true;
  }
  if (nowMs - hold.downMs < kHoldFirstRepeatMs || nowMs - hold.lastStepMs < kHoldRepeatMs) return false;
  hold.lastStepMs = nowMs;
  return true;
}

}  // namespace qor
