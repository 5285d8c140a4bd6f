#pragma once
// Every module with state of its own registers, beside that state, the
// procedure that puts it back as it was at program start. ResetProgramState
// runs them all, from the top floor down, since a higher floor may still give
// back records of a lower one. Tests start each scenario from it.
#include <cstdint>

namespace qor {

enum class StateFloor : uint8_t { kPorts, kMachine, kDocument, kSettings, kScreen, kPictures, kDialogs, kShell };

class StateReset {
 public:
  StateReset(StateFloor floor, void (*reset)());
};

void ResetProgramState();

}  // namespace qor
