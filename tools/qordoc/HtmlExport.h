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

struct ExportOptions {
  // Host folders whose files may be published besides the start text's
  // folder and the folder of the files (-C): the --drive folders. A link to
  // any other file stays inert with a warning.
  std::vector<std::string> folders;
  bool allowOutside = false;  // every file a link reaches may be published
};

// Reads through files as the viewer started in their directory does; the
// colours are the viewer's, with its QOR.COL there when it has one.
ExportResult ExportHtml(DocumentFiles& files, const std::string& startName, const ExportOptions& options = {});

}  // namespace qordoc
