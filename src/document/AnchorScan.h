#pragma once
// Whether the bytes of an index file may hold the record of an anchor of a
// label, without reading its groups: the answer may be yes in vain, never
// no in vain. A large file is looked through in parts on several threads.
#include "platform/FileSystem.h"

namespace qor {

bool FileMayHoldAnchor(PositionalFile& file, const char* label);

}  // namespace qor
