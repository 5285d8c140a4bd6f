#pragma once
// 'y' gives the page's text, 'Y' the selected link's target to the
// terminal's clipboard; the bottom row says what was copied.
#include <string>

namespace qor {

// The rows of the page as UTF-8, blanks at their ends dropped, one line each.
std::string PageTextForCopy();
// The selected link's target (its label when it leads into the same text,
// where the target is empty); empty when no link is selected.
std::string SelectedTargetForCopy();

void CopyPageKey();
void CopyLinkTargetKey();

}  // namespace qor
