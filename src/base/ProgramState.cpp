/*
 * Gathers reset procedures that constructors register during static initialisation, whose order
 * across source files is not fixed, and runs them from the highest floor down; procedures of one
 * floor keep the order they registered in.
 */
#include "base/ProgramState.h"

#include <algorithm>
#include <vector>

namespace qor {

namespace {

struct Registered {
  StateFloor floor;
  void (*reset)();
};

// Built during static initialisation, hence a function-local list.
std::vector<Registered>& Registry() {
  static std::vector<Registered> registry;
  return registry;
}

}  // namespace

StateReset::StateReset(StateFloor floor, void (*reset)()) { Registry().push_back({floor, reset}); }

void ResetProgramState() {
  std::vector<Registered> order = Registry();
  std::stable_sort(order.begin(), order.end(),
                   [](const Registered& a, const Registered& b) { return a.floor > b.floor; });
  for (const Registered& r : order) r.reset();
}

}  // namespace qor
