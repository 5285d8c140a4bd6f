#pragma once
// The message for a settings file that could not be saved: which file, why,
// and that what was there before is untouched.
#include <string>
#include <string_view>

#include "platform/FileSystem.h"

namespace qor {

// The reason as the message says it, in code page 437 (fileName as well).
std::string SaveFailureReason(std::string_view fileName, WriteError reason);
// The message box, also in front of a picture.
void ShowSaveFailure(std::string_view fileName, WriteError reason);

}  // namespace qor
