// Named character references of HTML (`&ndash;` without its '&' and ';').
#pragma once

#include <string_view>

namespace qordoc {

// The characters a name stands for (UTF-8), or null for no such name.
const char* HtmlEntity(std::string_view name);

}  // namespace qordoc
