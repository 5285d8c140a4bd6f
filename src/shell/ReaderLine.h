#pragma once
// The bottom row as the reader's line: a short report the reader asked for
// (where the page is, what was copied), or a one-line prompt, shown over the
// key hints and taken away again, so that the hints come back as they were.
#include <functional>
#include <string>
#include <string_view>

namespace qor {

// Shows the code page 437 text on the bottom row until CloseReaderLine.
void ShowReaderLine(std::string_view text);
bool ReaderLineShown();
// The hints come back; nothing when no line is shown.
void CloseReaderLine();

// Calls back with the text after each change of it, while the prompt runs.
using PromptEdited = std::function<void(std::string_view text)>;
// A prompt on the bottom row: the label, then a field of width columns for
// the text, edited with the keys of the dialogs' edit fields. Enter takes
// the text (true), ESC or the back button gives it up (false). The prompt's
// row stays shown afterwards, for a report the caller may write into it
// (ReplaceReaderLine), until CloseReaderLine.
bool ReadPrompt(std::string_view label, std::string& text, int width, const PromptEdited& edited = {});
// Writes a report into the line that is shown (a prompt's row after it ended).
void ReplaceReaderLine(std::string_view text);
// While a prompt runs: a note behind its field ("" takes it away).
void SetPromptNote(std::string_view text);

void ResetReaderLine();

}  // namespace qor
