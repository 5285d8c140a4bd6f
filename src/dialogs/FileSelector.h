#pragma once
// "Text Laden": a full-screen selector showing the directories, the matching
// files and the drives A to F of a path of its own (the process's current
// directory is never changed), and the command that loads the chosen text.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

inline constexpr size_t kEntryWidth = 12;
inline constexpr size_t kMaxSelectorPath = 200;
inline constexpr int kMaxDirectoryEntries = 50;
inline constexpr int kMaxFileEntries = 150;

// The 12 characters a list shows for a name: the part before its last '.'
// padded to 8, the '.', up to 3 characters after it padded to 3; a name
// without a dot padded to 12. A longer part ends in '~' where it is cut.
std::string DisplayForm(std::string_view name);

enum class SelectorResult { kChosen, kCancelled };

// Runs the selector over the files matching any of masks. When a file was
// chosen, result holds its full name, drive and directory included, shorter
// than resultSize.
SelectorResult FileSelector(const std::vector<std::string>& masks, std::string_view title, std::string& result,
                            size_t resultSize);

// The drive table as before the program's start.
void ResetFileSelector();

}  // namespace qor
