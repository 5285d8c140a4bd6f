// The files of a Markdown book, found as a reader names the book: its
// folder, or the SUMMARY.md, README.md or index.md in it.
#pragma once

#include <string>
#include <vector>

#include "authoring/SourceBuild.h"
#include "platform/FileSystem.h"

namespace qordoc {

// Every Markdown file under the book's folder (hidden folders and
// node_modules left out; at most 10,000 files, 16 folders deep),
// the start text first, the rest by path. root: the folder or the start
// file (an absolute host path); shown: the same as the reader wrote it,
// which the names of the files begin with. False with why.
bool CollectBook(qor::FileSystem& files, const std::string& root, const std::string& shown,
                 std::vector<SourceFile>& book, std::string& why);

// A file read whole through the file system.
bool ReadWhole(qor::FileSystem& files, const std::string& path, Bytes& bytes);

}  // namespace qordoc
