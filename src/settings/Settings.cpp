#include "settings/Settings.h"

namespace qor {
namespace {
Settings settings;
}
Settings& TheSettings() { return settings; }
void ResetSettings() { settings = Settings{}; }
}  // namespace qor
