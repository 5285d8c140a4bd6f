#include "Commands.h"
namespace qordoc {
int ExportCommand(const std::vector<std::string>&, const char* usage) { return UsageError("export: not yet", usage); }
}
