// One Markdown file made into the lines of a text: the first heading its
// highlighted title with the list of the sections after it, further headings
// highlighted lines with anchors, paragraphs, lists and quotations reflowed,
// code indented and highlighted, tables in columns, web links as numbered
// notes at the end of their section, figures as picture links.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "authoring/ImportCharacters.h"

namespace qordoc {

struct HeadingInfo {
  int level = 0;
  std::string text;   // as written
  std::string slug;   // as Markdown renderers name its anchor
  std::string label;  // the anchor's name in the text: unique, at most 21 characters
};

// What a file needs of the set it is imported with.
class ImportSetLinks {
 public:
  virtual ~ImportSetLinks() = default;
  // The text a link from fromFile to path (without its #fragment) leads to, or "".
  virtual std::string TextFor(const std::string& fromFile, const std::string& path) = 0;
  // The anchors of a text of the set by their slugs, or null.
  virtual const std::map<std::string, std::string>* LabelsOf(const std::string& textName) = 0;
  // The picture a figure at path becomes, or "" with why.
  virtual std::string Figure(const std::string& fromFile, const std::string& path, std::string& why) = 0;
};

// The lines of a file as the import reads them: the reference definitions
// and comments taken out, the code fences and headings found.
struct MarkdownLines {
  std::vector<std::string> lines;
  enum Kind : uint8_t { kText, kSkipped, kFence, kCode, kHeading };
  std::vector<Kind> kinds;
  std::map<std::string, std::string> definitions;  // reference key -> url
  std::vector<HeadingInfo> headings;               // in order, one per kHeading line
};

MarkdownLines ReadMarkdownLines(std::vector<std::string> lines);

struct ConvertedText {
  std::string body;                 // the source lines after @text
  std::vector<std::string> linked;  // the texts it links to, in order
  std::string title;                // its first heading, or ""
};

ConvertedText ConvertMarkdown(FileImport& f, ImportSetLinks& set, const std::string& textName, const MarkdownLines& md);

}  // namespace qordoc
