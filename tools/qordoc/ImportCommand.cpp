#include "Commands.h"
namespace qordoc {
int ImportCommand(const std::vector<std::string>&, const char* usage) { return UsageError("import: not yet", usage); }
int ExportCommand(const std::vector<std::string>&, const char* usage) { return UsageError("export: not yet", usage); }
}
