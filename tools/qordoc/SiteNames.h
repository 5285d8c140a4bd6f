// The names of an exported site's files and the links between them: a page
// name never holds a folder of the author's machine, and every href is
// relative ("./") and percent-encoded, so that no name becomes a URL scheme
// ("JAVASCRIPT:X.ZXT") or another site.
#pragma once

#include <map>
#include <set>
#include <string>

namespace qordoc {

// "./" and the name with every byte but letters, digits, '-', '.', '_' and
// '~' as %HH, then "#" and the fragment when there is one.
std::string SiteHref(const std::string& fileName, const std::string& fragment = "");

// Gives each file of the site its name, one for each host file.
class SiteNames {
 public:
  SiteNames() : given_{"index"} {}  // index.html is the site's own
  // The stem of the pages of the file key (its page is stem + ".html", a
  // picture's PNG stem + ".png"). shownPath: the file as seen from the
  // author's folder: relative when it lies inside, else a host path, of which
  // only the last part is used. Two files never get the same stem.
  std::string NameFor(const std::string& key, const std::string& shownPath);

 private:
  std::map<std::string, std::string> names_;  // key -> stem
  std::set<std::string> given_;
};

}  // namespace qordoc
