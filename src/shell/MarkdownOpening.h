#pragma once
// Markdown opened straight in the viewer: `qor BOOK/SUMMARY.md`, `qor BOOK/`
// (its SUMMARY.md, README.md or index.md) or `qor NOTIZEN.md` is imported and
// built in memory and held beside its sources, links between the files and
// pictures included; the viewer then opens the built start text.
#include <memory>
#include <string>

#include "authoring/HeldFiles.h"
#include "platform/FileSystem.h"

namespace qor {

// When argument (a name as given, in code page 437) names a Markdown file,
// or a folder that holds a book, its texts and pictures are built into held
// (made in front of files when needed) and argument becomes the start
// text's name. True and nothing changed for any other name; false with the
// reason (German, UTF-8) when the book cannot be opened.
bool OpenMarkdown(FileSystem& files, std::unique_ptr<qordoc::HeldFiles>& held, std::string& argument, std::string& why);

}  // namespace qor
