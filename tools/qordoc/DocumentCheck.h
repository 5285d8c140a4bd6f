// The check: reads texts and everything reachable from them the way the
// viewer does (its own file service and picture reader), and lists what a
// reader would stumble on.
#pragma once

#include <string>
#include <vector>

#include "DocumentFiles.h"
#include "authoring/SourceBuild.h"

namespace qordoc {

using Finding = Diagnostic;

struct CheckResult {
  std::vector<Diagnostic> diagnostics;
  int texts = 0, pictures = 0, links = 0;  // what was read and followed
  int Count(Severity severity) const;
};

// Checks the texts startNames (named as on the viewer's command line: a
// name without '.' gets ".TXT") and everything their links reach, reading
// through files as the viewer started in their directory does. A finding
// in a built file names its file by host path (relative to that directory)
// and the line and cell of its text; with built, whose files lie among
// files, findings in them are reported at their source lines instead.
CheckResult CheckDocuments(DocumentFiles& files, const std::vector<std::string>& startNames,
                           const BuildResult* built = nullptr);
std::vector<Finding> CheckDocument(DocumentFiles& files, const std::string& startName);

}  // namespace qordoc
