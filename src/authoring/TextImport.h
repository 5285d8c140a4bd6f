// Sources made from UTF-8 texts and Markdown files: one text each, lines
// reflowed to the 80 cells of a page, tabs expanded, characters without a
// code page 437 form transliterated (with a warning), and the links between
// the imported files made links between the imported texts.
#pragma once

#include <string>
#include <vector>

#include "authoring/SourceBuild.h"

namespace qordoc {

struct ImportedSource {
  std::string sourceName;  // e.g. "pflanzen.qds"
  std::string textName;    // e.g. "PFLANZEN.ZXT"
  std::string text;        // the source
};

struct ImportResult {
  std::vector<ImportedSource> sources;
  std::vector<Diagnostic> diagnostics;  // warnings at the lines of the files given
};

// files: name (a host path; ".md" and ".markdown" are Markdown, anything
// else plain text) and UTF-8 content.
ImportResult ImportTexts(const std::vector<SourceFile>& files);

// The text name a file is imported as: its name up to the first '.', upper
// case, what is not a letter, digit, '-' or '_' as '_', then ".ZXT".
std::string ImportedTextName(const std::string& fileName);

}  // namespace qordoc
