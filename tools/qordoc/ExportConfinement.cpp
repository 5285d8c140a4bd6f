/*
 * Judges host paths against a list of permitted folders. AddFolder and Allows both pass their
 * paths through RealPath, so the comparison is between resolved forms. With no folder added and
 * everything_ unset, every path is refused.
 */
#include "ExportConfinement.h"

#include <filesystem>
#include <system_error>

namespace qordoc {

namespace fs = std::filesystem;

std::string ExportConfinement::RealPath(const std::string& hostPath) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(hostPath, ec);
  if (ec) return fs::path(hostPath).lexically_normal().string();
  const fs::path real = fs::weakly_canonical(absolute, ec);
  return (ec ? absolute.lexically_normal() : real).string();
}

void ExportConfinement::AddFolder(const std::string& hostPath) {
  std::string real = RealPath(hostPath);
  while (real.size() > 1 && real.back() == '/') real.pop_back();
  folders_.push_back(real);
}

bool ExportConfinement::Allows(const std::string& hostPath) const {
  if (everything_) return true;
  const std::string real = RealPath(hostPath);
  for (const std::string& folder : folders_) {
    if (folder == "/") return true;
    // The slash test keeps "/docs" from admitting "/docs2/A.TXT"; the folder's own path is not
    // allowed either, being no longer than itself.
    if (real.size() > folder.size() && real.compare(0, folder.size(), folder) == 0 && real[folder.size()] == '/')
      return true;
  }
  return false;
}

}  // namespace qordoc
