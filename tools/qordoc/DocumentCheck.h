// The check: reads a document and everything reachable from it the way the
// viewer resolves names, and lists what a reader would stumble on.
#pragma once

#include <string>
#include <vector>

#include "HostFiles.h"

namespace qordoc {

struct Finding {
  std::string file;     // the file the problem lies in (as the document names it)
  std::string where;    // "line 12", "area 3" or ""
  std::string message;
  std::string Text() const;  // "FILE: line 12: message"
};

// Checks the text startName (named as on the viewer's command line: a name
// without '.' gets ".TXT") and everything its links reach. No findings:
// nothing for a reader to stumble on.
std::vector<Finding> CheckDocument(FileSource& files, const std::string& startName);

}  // namespace qordoc
