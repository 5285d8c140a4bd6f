#pragma once
// A mouse button held on something that steps, made to repeat as a key held
// on the keyboard does: one step when it goes down, the next after a pause,
// then steadily until it is let go. A click is thus exactly one step.
#include <cstdint>

namespace qor {

inline constexpr uint64_t kHoldFirstRepeatMs = 400;
inline constexpr uint64_t kHoldRepeatMs = 50;

struct HoldRepeat {
  bool held = false;
  uint64_t downMs = 0;      // when the button went down here
  uint64_t lastStepMs = 0;  // the last step's time
};

// One poll: down tells whether the button is held on the thing; true when
// a step is due now.
bool HoldRepeatStep(HoldRepeat& hold, bool down, uint64_t nowMs);

}  // namespace qor
