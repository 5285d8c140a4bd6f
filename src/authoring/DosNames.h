// DOS 8.3 names for imported files that a reader can tell apart: made from
// the long file name (ch07-00-managing-growing-projects.md gives CH07-00),
// unique in one import, the same in every run over the same files.
#pragma once

#include <map>
#include <set>
#include <string>

namespace qordoc {

// The eight characters or fewer a file name gives by itself: up to its
// first '.', upper case, what is not a letter, digit, '-' or '_' as '_'.
std::string DosStem(const std::string& fileName);

class DosNames {
 public:
  // The name for fileName with extension (".ZXT"), none given before. A
  // README or index in a folder is named after the folder, so the path
  // should start where the book does.
  std::string Give(const std::string& fileName, const std::string& extension);

 private:
  // Stems, whatever the extension: a text's index and a picture's hot-area
  // file share the name up to the first '.'.
  std::set<std::string> taken_;
  std::map<std::string, int> tilde_;  // stem -> the next ~N tried
};

}  // namespace qordoc
