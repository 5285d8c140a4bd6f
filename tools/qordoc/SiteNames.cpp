#include "SiteNames.h"

#include <cstdio>

namespace qordoc {

namespace {
constexpr size_t kLongestStem = 240;
}  // namespace

std::string SiteHref(const std::string& fileName, const std::string& fragment) {
  std::string out = "./";
  for (const char c : fileName) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
        b == '_' || b == '~') {
      out += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", b);
      out += hex;
    }
  }
  if (!fragment.empty()) out += "#" + fragment;
  return out;
}

std::string SiteNames::NameFor(const std::string& key, const std::string& shownPath) {
  const auto known = names_.find(key);
  if (known != names_.end()) return known->second;
  // Outside the author's folder only the file's own name is published.
  std::string stem = shownPath;
  if (!stem.empty() && stem[0] == '/') stem = "extern_" + stem.substr(stem.rfind('/') + 1);
  for (char& c : stem)
    if (c == '/' || c == '\\' || c == ' ' || c == '#' || c == '?' || c == '%') c = '_';
  if (stem.empty() || stem[0] == '.') stem = "_" + stem;
  // Room for "~N" and ".html" within the 255 bytes a name may have; cut
  // where a UTF-8 character begins.
  if (stem.size() > kLongestStem) {
    size_t cut = kLongestStem;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  std::string name = stem;
  for (int n = 2; given_.count(name); ++n) name = stem + "~" + std::to_string(n);
  given_.insert(name);
  names_[key] = name;
  return name;
}

}  // namespace qordoc
