#pragma once
// The document written out as plain text, for standard output that is no
// terminal (a pipe, a file) and for --dump: what a reader would page through
// with less, in UTF-8.
#include <cstdio>
#include <string>
#include <vector>

namespace qor {

// The document in memory as UTF-8 text: every line's 80 cells as the page
// shows them (code page 437 as Unicode, a NUL cell a blank, link texts as
// they stand), without trailing blanks, one line each; a line that ends a
// section (never shown) becomes a line holding a form feed. An empty
// document gives no text.
std::string DocumentAsText();

// Exit statuses of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailedDocument = 1;
inline constexpr int kExitUsage = 2;

// Loads the text start-up would choose from the arguments (code page 437
// names) and writes it to out; problems go to errors. A named file that
// does not exist is a failure here, not a reason to show another text.
// Returns kExitOk, or kExitFailedDocument when there was no document to
// write, it could not be read, its index was refused or memory ran short.
int DumpDocument(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* errors);

}  // namespace qor
