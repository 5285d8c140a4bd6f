// Pictures for the web export, written as PNG by libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "authoring/HypertextFiles.h"

namespace qordoc {

// width x height pixels of 8-bit RGB, row by row; false with why.
bool EncodePng(int width, int height, const std::vector<uint8_t>& rgb, Bytes& png, std::string& why);

}  // namespace qordoc
