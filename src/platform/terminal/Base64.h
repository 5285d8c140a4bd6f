#pragma once
// Base64 (RFC 4648, with padding): how kitty and iTerm2 take image data.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qor {

std::string Base64(const uint8_t* bytes, size_t count);

}  // namespace qor
