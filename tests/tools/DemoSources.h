// The demo set's sources, read from the source tree for the tests.
#pragma once

#include <algorithm>
#include <filesystem>
#include <vector>

#include "DocumentFiles.h"
#include "authoring/SourceBuild.h"

namespace qordoc_test {

// Collects the .qds files lying directly in the demo folder, each with its path and text, as input
// for one build.
inline std::vector<qordoc::SourceFile> DemoSources() {
  std::vector<qordoc::SourceFile> sources;
  const std::filesystem::path dir = std::filesystem::path(QOR_SOURCE_DIR) / "demo";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".qds") names.push_back(entry.path().string());
  // Directory iteration has no specified order; sorting the paths gives each run the same sequence
  // of sources.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    qordoc::Bytes text;
    if (qordoc::ReadHostFile(name, text)) sources.push_back({name, text});
  }
  return sources;
}

}  // namespace qordoc_test
