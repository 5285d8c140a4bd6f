// A text and everything its links reach as a static web site: one page per
// text in its page colours, pictures as PNG with their hot areas as image
// maps, a small index page and a navigation line on every page. It works
// without JavaScript.
#pragma once

#include <string>
#include <vector>

#include "DocumentFiles.h"
#include "authoring/SourceBuild.h"

namespace qordoc {

struct ExportResult {
  std::vector<OutputFile> files;  // pages, pictures and the style sheet, by their names in the site
  std::vector<Diagnostic> diagnostics;
  int texts = 0, pictures = 0;
  std::string startPage;
};

// Reads through files as the viewer started in their directory does; the
// colours are the viewer's, with its QOR.COL there when it has one.
ExportResult ExportHtml(DocumentFiles& files, const std::string& startName);

// The site's name for the page of a text or picture named by a DOS name.
std::string PageName(const std::string& dosName);

}  // namespace qordoc
