// Source for built files: what building it again turns into the same bytes.
#pragma once

#include <string>

#include "authoring/HypertextFiles.h"

namespace qordoc {

// Source for a text file and its index (qda null: no index file).
std::string DumpHypertext(const std::string& textName, const Bytes& zxt, const Bytes* qda);

// Source for a hot-area file; pictureName is the GIF it belongs to.
std::string DumpHotAreas(const std::string& pictureName, const Bytes& file);

}  // namespace qordoc
