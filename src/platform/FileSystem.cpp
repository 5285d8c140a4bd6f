#include "platform/FileSystem.h"

namespace qor {

std::string ParentOf(const std::string& absolute) {
  const size_t slash = absolute.rfind('/');
  if (slash == 0 || slash == std::string::npos) return "/";
  return absolute.substr(0, slash);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  if (directory.empty() || directory == "/") return "/" + name;
  return directory + "/" + name;
}

}  // namespace qor
