// Writing an exported site into its folder: each file atomically (a
// temporary file in the folder, then a rename), and never through a symbolic
// link found there: a link under a page's name is replaced by the page, so
// nothing outside the folder is written.
#pragma once

#include <string>
#include <vector>

#include "authoring/SourceBuild.h"

namespace qordoc {

// Makes the folder when it is missing and writes every file into it (names
// without a folder of their own). False with the reason in why when a file
// cannot be written; the files written so far stay.
bool WriteSite(const std::string& folder, const std::vector<OutputFile>& files, std::string& why);

}  // namespace qordoc
