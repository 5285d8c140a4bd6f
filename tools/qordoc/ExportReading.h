// What makes an exported page read well beside its lines: a title taken
// from the text itself, the way to the pages before and after it in the
// book's order, a page that fits a phone's screen, link colours that read
// on the viewer's black.
#pragma once

#include <string>
#include <vector>

#include "authoring/HypertextFiles.h"

namespace qordoc {

// The text's title: its first highlighted line near the top, else its first
// line with words; fallback when it has none. UTF-8.
std::string TextTitle(const std::vector<Bytes>& lines, const std::vector<LineGroup>& groups,
                      const std::string& fallback);

// UTF-8 text as HTML text or attribute value: & < > " escaped.
std::string Html(const std::string& utf8);

// The line of links to the previous and next page (an empty href: none).
std::string BookNavigation(const std::string& previousHref, const std::string& previousTitle,
                           const std::string& nextHref, const std::string& nextTitle);

// The head's line that lets a small screen show the page at its width.
inline constexpr const char kViewport[] = "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";

// Style for the navigation and the index: links in light cyan, visited ones
// in light magenta, as readable on black as the text.
std::string ReadingCss();

}  // namespace qordoc
