#pragma once
// Reads a hypertext file pair (text file and link index file) into the
// document; without an index the text is loaded plain.
//
// A load can also be spread over time: LoadFirstPage reads as far as the
// first page needs, LoadMore goes on by one slice (the main loop's idle
// turns), CompleteLoad reads the rest. Lines appear in the chain as they are
// finished; once the load has ended the document is what LoadDocument gives.
#include <string>

namespace qor {

inline constexpr size_t kFileNameSize = 256;

struct LoaderState {
  std::string textFileName;  // at most 255 characters
  std::string indexFileName;
};
const LoaderState& TheLoaderState();

// The name up to the first '.' of its last component, plus ".QDA".
std::string IndexFileNameFor(const std::string& name);
// Names the pair to load next: the text (cut to 255 characters) and its index.
void SetTextFile(const std::string& name);
// No pair named (start-up).
void ClearTextFile();
// True when the text named by SetTextFile exists.
bool TextFileExists();
// Reads the named pair into the freed document. kCannotOpen: the text could
// not be opened; kRejected: the index was refused part-way (what was read stays).
enum class LoadOutcome { kLoaded, kCannotOpen, kRejected };
LoadOutcome ReadDocumentFiles();
// As ReadDocumentFiles, but the reading stops once that many lines are in the
// chain (or the document has ended); LoadMore and CompleteLoad read the rest.
LoadOutcome ReadFirstLines(uint64_t lines);
// A load has begun and not ended (and is not running just now).
bool LoadInProgress();
// Whether the index of the load under way may hold an anchor of this label
// (21 characters) in a part still to be read: its bytes are looked through
// for what could be such a record, without reading the text. No: the label
// is nowhere in it.
bool IndexMayHoldAnchor(const char* label);
// One slice of the load: a bounded number of lines and link records.
void LoadMore();
void CompleteLoad();
// Abandons a load (the document is being freed).
void StopLoading();

// The text a command-line argument names: a name without a '.' in its last
// component gets ".TXT"; cut to 255 characters.
std::string StartupTextName(const std::string& argument);
void ResetLoader();

}  // namespace qor
