// Which files an export may publish: those under the folders it was given
// (the start text's folder, -C and the --drive folders), each file judged by
// where it really lies once the host's symbolic links are followed, so that
// neither "..", an absolute name nor a link inside the folder reaches out.
#pragma once

#include <string>
#include <vector>

namespace qordoc {

class ExportConfinement {
 public:
  // A folder whose files may be published (a host path).
  void AddFolder(const std::string& hostPath);
  // Everything may be published (--allow-outside).
  void AllowEverything() { everything_ = true; }
  // The file at hostPath lies under one of the folders.
  bool Allows(const std::string& hostPath) const;
  // Where a host path really lies: absolute, normal, its existing part's
  // links followed (a held file that the host lacks stays as named).
  static std::string RealPath(const std::string& hostPath);

 private:
  std::vector<std::string> folders_;  // real paths
  bool everything_ = false;
};

}  // namespace qordoc
