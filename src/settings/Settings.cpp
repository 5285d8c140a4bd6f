#include "settings/Settings.h"
#include "base/ProgramState.h"

namespace qor {
namespace {
Settings settings;
}
Settings& TheSettings() { return settings; }
void ResetSettings() { settings = Settings{}; }
namespace {
const StateReset settingsReset(StateFloor::kSettings, ResetSettings);
}  // namespace
}  // namespace qor
