// Any bytes as the files `qordoc import` is given: the importer must end
// with sources (and warnings), never abort or hang, and what it writes must
// build. The first byte says which of two names each file has (Markdown or
// plain text); a 0xFF byte starts the next file, so links between the
// imported files are reached too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "authoring/SourceBuild.h"
#include "authoring/TextImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kNames[2][3] = {{"a.md", "b.md", "Seite Zwei.markdown"}, {"a.txt", "b.md", "c.text"}};
  const auto& names = kNames[data[0] & 1];
  std::vector<qordoc::SourceFile> files;
  std::string text;
  for (size_t i = 1; i <= size; ++i) {
    if (i == size || (data[i] == 0xFF && files.size() < 2)) {
      files.push_back({names[files.size()], text});
      text.clear();
    } else {
      text += static_cast<char>(data[i]);
    }
  }
  const qordoc::ImportResult imported = qordoc::ImportTexts(files);
  if (imported.sources.size() != files.size()) std::abort();
  std::vector<qordoc::SourceFile> sources;
  for (const qordoc::ImportedSource& s : imported.sources) sources.push_back({s.sourceName, s.text});
  // Every imported text builds, whatever it held.
  const qordoc::BuildResult built = qordoc::BuildFromSources(sources);
  if (!built.Ok()) std::abort();
  for (const qordoc::ImportedSource& s : imported.sources)
    if (!built.Find(s.textName)) std::abort();
  return 0;
}
