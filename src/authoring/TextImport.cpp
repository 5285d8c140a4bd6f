/*
 * Turns a set of text and Markdown files into builder sources, one text per file, with links and
 * figures resolved across the set. A first pass gives each file its text name and registers its
 * path and headings. Only then does a second pass convert the contents, so a link can point to a
 * file that comes later in the list. A breadth-first walk over the converted links, starting at
 * the first file, then sets the reading order, and texts it misses are linked from the end of the
 * first one. Sources and diagnostics are assembled last, while pictures are added to the result
 * during conversion.
 */
#include "authoring/TextImport.h"

#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "authoring/DosNames.h"
#include "authoring/FigureConversion.h"
#include "authoring/ImportCharacters.h"
#include "authoring/MarkdownImport.h"
#include "base/Cp437.h"

namespace qordoc {

namespace {

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the trailing slash, so a file name can be appended directly; a path without a slash gives
// an empty string.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// A path as one key: relative parts resolved, lower case.
std::string PathKey(const std::string& path) {
  return Lower(std::filesystem::path(path).lexically_normal().generic_string());
}

// %20 and the like in an address, as the file's own characters.
std::string Unescaped(const std::string& url) {
  std::string out;
  for (size_t i = 0; i < url.size(); ++i) {
    auto hex = [](char c) {
      return c >= '0' && c <= '9'   ? c - '0'
             : c >= 'a' && c <= 'f' ? c - 'a' + 10
             : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                    : -1;
    };
    // A '%' without two hex digits after it is kept as it stands.
    if (url[i] == '%' && i + 2 < url.size() && hex(url[i + 1]) >= 0 && hex(url[i + 2]) >= 0) {
      out += static_cast<char>(hex(url[i + 1]) * 16 + hex(url[i + 2]));
      i += 2;
    } else {
      out += url[i];
    }
  }
  return out.substr(0, out.find('?'));
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  // Skips a UTF-8 byte order mark, which would otherwise become part of the first line.
  size_t pos = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    // A final line end adds no empty line: "a\n" gives one line, "a\n\nb" gives three, and an
    // empty text none.
    pos = end + 1;
  }
  return lines;
}

// A plain text: its lines as they stand, tabs expanded, lines over 80 cells
// wrapped at a blank.
std::string ConvertPlain(FileImport& f, const std::vector<std::string>& lines) {
  std::string out;
  for (f.line = 1; f.line <= static_cast<int>(lines.size()); ++f.line) {
    std::string rest = Clean(f, ExpandTabs(lines[f.line - 1]));
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    // The body runs at least once, so an empty line still produces its line end.
    do {
      size_t cut = rest.size();
      if (Cells(rest) > kPageWidth) {
        const size_t bytes = BytesOfCells(rest, kPageWidth);
        // The search includes the byte just after the 80th cell, so a word that ends exactly at
        // the edge stays whole. A blank at position 0 is refused because cutting there would put
        // out an empty line; the text is then cut hard at 80 cells.
        const size_t blank = rest.rfind(' ', bytes);
        cut = blank != std::string::npos && blank > 0 ? blank : bytes;
      }
      const std::string piece = rest.substr(0, cut);
      // A leading '@' would be read as a directive. This is tested per piece, since wrapping can
      // bring an '@' to the start of a line.
      out += (piece.starts_with("@") ? "\\" : "") + Escaped(piece) + "\n";
      const size_t next = rest.find_first_not_of(' ', cut);
      rest = next == std::string::npos ? "" : rest.substr(next);
    } while (!rest.empty());
  }
  return out;
}

// Everything known about the files of one import, which ConvertMarkdown queries through the
// ImportSetLinks interface. It keeps references to the options and the result, so both must
// outlive it.
class ImportSet : public ImportSetLinks {
 public:
  ImportSet(const ImportOptions& options, ImportResult& result) : options_(options), result_(result) {}

  void AddText(const std::string& path, const std::string& textName, const std::vector<HeadingInfo>& headings) {
    byPath_[PathKey(path)] = textName;
    byBase_[Lower(BaseName(path))].push_back(textName);
    auto& labels = labels_[textName];
    // When a slug occurs twice, the first heading keeps it.
    for (const HeadingInfo& h : headings) labels.try_emplace(Lower(h.slug), h.label);
  }
  DosNames& Names() { return names_; }

  // Finds the text a link leads to, or gives an empty string. From "src/a/ch1.md", the link
  // "../b/" becomes "src/a/../b", and the keys tried are "src/b", "src/b.md", "src/b/index.md" and
  // "src/b/readme.md".
  std::string TextFor(const std::string& fromFile, const std::string& path) override {
    std::string file = Unescaped(path);
    while (file.size() > 1 && file.ends_with("/")) file.pop_back();
    if (Lower(file).ends_with(".html")) file = file.substr(0, file.size() - 5) + ".md";
    const std::string joined = file.starts_with("/") ? file.substr(1) : DirectoryOf(fromFile) + file;
    // A folder's page is its index.md or README.md, whichever the book has.
    std::string folder = joined;
    const std::string base = Lower(BaseName(folder));
    // Lets a link to docs/index.md land on docs/README.md and the reverse. The doubled slash this
    // leaves is folded by PathKey.
    if (base == "index.md" || base == "readme.md") folder = DirectoryOf(folder);
    for (const std::string& tried : {joined, joined + ".md", folder + "/index.md", folder + "/README.md"}) {
      const auto it = byPath_.find(PathKey(tried));
      if (it != byPath_.end()) return it->second;
    }
    // Last resort is the bare file name, accepted only if exactly one file bears it; with two
    // candidates the link stays unresolved.
    const auto it = byBase_.find(Lower(BaseName(file)));
    return it != byBase_.end() && it->second.size() == 1 ? it->second.front() : "";
  }

  const std::map<std::string, std::string>* LabelsOf(const std::string& textName) override {
    const auto it = labels_.find(textName);
    return it == labels_.end() ? nullptr : &it->second;
  }

  std::string Figure(const std::string& fromFile, const std::string& path, std::string& why) override {
    if (!options_.readFile) {
      why = "figures are not read here";
      return "";
    }
    const std::string file = Unescaped(path);
    const std::string joined = std::filesystem::path(DirectoryOf(fromFile) + file).lexically_normal().generic_string();
    // Failures are remembered along with their reason, so a figure used repeatedly is read and
    // converted once and yields one picture.
    const auto known = figures_.find(joined);
    if (known != figures_.end()) {
      why = known->second.second;
      return known->second.first;
    }
    Bytes bytes, gif;
    std::string name;
    if (!options_.readFile(joined, bytes))
      why = "the file cannot be read";
    else if (FigureToGif(bytes, gif, why)) {
      // The name is taken only after a successful conversion, so a failed figure uses none up.
      name = names_.Give(file, ".GIF");
      result_.pictures.push_back({name, std::move(gif)});
    }
    figures_[joined] = {name, why};
    return name;
  }

 private:
  const ImportOptions& options_;
  ImportResult& result_;
  // Shared by texts and pictures, so both draw their names from the same pool.
  DosNames names_;
  std::map<std::string, std::string> byPath_;
  std::map<std::string, std::vector<std::string>> byBase_;
  std::map<std::string, std::map<std::string, std::string>> labels_;
  std::map<std::string, std::pair<std::string, std::string>> figures_;  // path -> picture, why not
};

// The name of the source: the file's own name, its case kept, made unique.
std::string SourceNameFor(const std::string& fileName, std::set<std::string>& taken) {
  std::string stem = BaseName(fileName);
  const size_t dot = stem.rfind('.');
  // A dot in first place is not an extension: ".md" keeps its stem and becomes "text.md.qds".
  if (dot != std::string::npos && dot > 0) stem.resize(dot);
  if (stem.empty() || stem.starts_with(".")) stem = "text" + stem;
  std::string name = stem + ".qds";
  // Names are compared in lower case: after "README.qds", a file readme.md gets "readme-2.qds".
  for (int n = 2; !taken.insert(Lower(name)).second; ++n) name = stem + "-" + std::to_string(n) + ".qds";
  return name;
}

}  // namespace

bool IsMarkdownName(const std::string& name) {
  const std::string lower = Lower(BaseName(name));
  return lower.ends_with(".md") || lower.ends_with(".markdown");
}

std::string ImportedTextName(const std::string& fileName) { return DosNames().Give(fileName, ".ZXT"); }

size_t StartOfBook(const std::vector<std::string>& paths) {
  // The order of these names decides, not that of the files: for index.md and SUMMARY.md the
  // result is 1. An empty list also gives 0.
  for (const char* start : {"summary.md", "readme.md", "index.md"})
    for (size_t i = 0; i < paths.size(); ++i)
      if (Lower(paths[i]) == start) return i;
  return 0;
}

ImportResult ImportTexts(const std::vector<SourceFile>& files, const ImportOptions& options) {
  ImportResult result;
  ImportSet set(options, result);
  ImportMessages messages;
  std::vector<std::string> textNames;
  std::vector<MarkdownLines> markdown(files.size());
  // The folder all files lie in, which their names do not need.
  std::string common = files.empty() ? "" : DirectoryOf(files[0].name);
  // The trailing slash is removed before going up, as in "a/b/" to "a/b" to "a/"; otherwise
  // DirectoryOf would return the same folder and the loop would not end.
  for (const SourceFile& file : files)
    while (!common.empty() && !file.name.starts_with(common)) common = DirectoryOf(common.substr(0, common.size() - 1));
  for (size_t i = 0; i < files.size(); ++i) {
    textNames.push_back(set.Names().Give(files[i].name.substr(common.size()), ".ZXT"));
    if (IsMarkdownName(files[i].name)) markdown[i] = ReadMarkdownLines(SplitLines(files[i].text));
    set.AddText(files[i].name, textNames[i], markdown[i].headings);
  }
  std::vector<ConvertedText> converted(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    FileImport f;
    f.file = files[i].name;
    f.messages = &messages;
    if (IsMarkdownName(files[i].name))
      converted[i] = ConvertMarkdown(f, set, textNames[i], markdown[i]);
    else
      converted[i].body = ConvertPlain(f, SplitLines(files[i].text));
  }
  // The book's order, and the texts its start does not reach.
  std::map<std::string, size_t> indexOf;
  for (size_t i = 0; i < files.size(); ++i) indexOf[textNames[i]] = i;
  std::vector<bool> reached(files.size(), false);
  std::deque<size_t> queue;
  if (!files.empty()) {
    reached[0] = true;
    queue.push_back(0);
  }
  while (!queue.empty()) {
    const size_t i = queue.front();
    queue.pop_front();
    result.order.push_back(textNames[i]);
    for (const std::string& target : converted[i].linked) {
      const auto it = indexOf.find(target);
      if (it == indexOf.end() || reached[it->second]) continue;
      // Marked when queued, not when visited, so texts that link to each other enter the order
      // once.
      reached[it->second] = true;
      queue.push_back(it->second);
    }
  }
  std::string more;
  for (size_t i = 1; i < files.size(); ++i) {
    if (reached[i]) continue;
    result.order.push_back(textNames[i]);
    std::string shown = converted[i].title.empty() ? BaseName(files[i].name) : converted[i].title;
    FileImport f{files[i].name, 0, &messages, {}};
    shown = Clean(f, shown);
    std::string plain;
    for (char c : shown)
      if (c != '*' && c != '`' && c != '\\') plain += c;
    // Three leading blanks and at most 76 cells of title make 79, within the page. The cut comes
    // before Escaped, so it cannot split an escape.
    plain = plain.substr(0, BytesOfCells(plain, kPageWidth - 4));
    more += "   [" + Escaped(plain.empty() ? textNames[i] : plain) + "](" + textNames[i] + ")\n";
  }
  // With no files, more is empty, so converted[0] is not touched.
  if (!more.empty()) converted[0].body += "\n\nWeitere Kapitel:\n\n" + more;

  std::set<std::string> sourceNames;
  for (size_t i = 0; i < files.size(); ++i) {
    std::string text =
        "@# Imported from " + BaseName(files[i].name) + " by qordoc import.\n@text " + textNames[i] + "\n";
    text += converted[i].body;
    if (!converted[i].body.empty() && !converted[i].body.ends_with('\n')) text += '\n';
    result.sources.push_back({SourceNameFor(files[i].name, sourceNames), textNames[i], std::move(text)});
  }

  result.diagnostics = std::move(messages.warnings);
  if (options.verbose || messages.transliterations.size() <= 1) {
    for (Diagnostic& d : messages.transliterations) result.diagnostics.push_back(std::move(d));
  } else {
    // At least two entries exist in this branch, so front() is valid.
    Diagnostic first = messages.transliterations.front();
    first.message = std::to_string(messages.transliterated) +
                    " characters transliterated, the first here: " + first.message +
                    "; -v lists each one where it is first used";
    result.diagnostics.push_back(std::move(first));
  }
  return result;
}

}  // namespace qordoc
