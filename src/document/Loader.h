#pragma once
// Reads a hypertext file pair (text file and link index file) into the
// document; without an index the text is loaded plain.
#include <string>

namespace qor {

inline constexpr size_t kFileNameSize = 256;

struct LoaderState {
  std::string textFileName;   // at most 255 characters
  std::string indexFileName;
};
LoaderState& TheLoaderState();

// The name up to the first '.' of its last component, plus ".QDA".
std::string IndexFileNameFor(const std::string& name);
// Names the pair to load next: the text (cut to 255 characters) and its index.
void SetTextFile(const std::string& name);
// True when the text named by SetTextFile exists.
bool TextFileExists();
// Reads the named pair into the freed document. kCannotOpen: the text could
// not be opened; kRejected: the index was refused part-way (what was read stays).
enum class LoadOutcome { kLoaded, kCannotOpen, kRejected };
LoadOutcome ReadDocumentFiles();
void ResetLoader();

}  // namespace qor
