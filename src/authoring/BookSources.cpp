/*
 * Gathers the Markdown texts of a book into memory. CollectBook resolves the given path to a
 * folder and perhaps a start file, and Walk lists that folder recursively by names relative to it.
 * The sorted list is then rearranged so that the start text leads, and ReadWhole loads the files
 * in that order.
 */
#include "authoring/BookSources.h"

#include <algorithm>
#include <functional>

#include "authoring/ImportCharacters.h"
#include "authoring/TextImport.h"

namespace qordoc {

namespace {

constexpr size_t kMostFiles = 10000;
constexpr int kDeepest = 16;

void Walk(qor::FileSystem& files, const std::string& directory, const std::string& relative, int depth,
          std::vector<std::string>& found) {
  std::vector<qor::DirEntry> entries;
  // Depth 0 is the book's own folder, so the folder 16 levels below it is still listed. A folder
  // that cannot be listed is passed over without an error.
  if (depth > kDeepest || found.size() >= kMostFiles || !files.List(directory, entries)) return;
  for (const qor::DirEntry& e : entries) {
    // Hidden folders, and the packages a JavaScript project keeps beside its book.
    if (e.name.empty() || e.name[0] == '.' || (e.directory && e.name == "node_modules")) continue;
    const std::string name = relative.empty() ? e.name : relative + "/" + e.name;
    if (e.directory)
      Walk(files, qor::JoinPath(directory, e.name), name, depth + 1, found);
    else if (IsMarkdownName(e.name) && found.size() < kMostFiles)
      found.push_back(name);
  }
}

}  // namespace

bool ReadWhole(qor::FileSystem& files, const std::string& path, Bytes& bytes) {
  std::unique_ptr<qor::ByteReader> reader = files.Open(path);
  if (!reader) return false;
  bytes.clear();
  uint8_t chunk[65536];
  for (size_t n; (n = reader->Read(chunk, sizeof chunk)) > 0;) {
    bytes.append(reinterpret_cast<const char*>(chunk), n);
    // A short read is taken as the end of the file, which saves one more call.
    if (n < sizeof chunk) break;
  }
  return true;
}

bool CollectBook(qor::FileSystem& files, const std::string& root, const std::string& shown,
                 std::vector<SourceFile>& book, std::string& why) {
  bool directory = false;
  if (!files.Stat(root, directory)) {
    why = shown + ": no such file or folder";
    return false;
  }
  std::string folder = root, shownFolder = shown, start;
  if (!directory) {
    const size_t slash = root.rfind('/');
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole root is the file
    // name.
    start = root.substr(slash + 1);
    folder = qor::ParentOf(root);
    const size_t shownSlash = shown.rfind('/');
    shownFolder = shownSlash == std::string::npos ? "." : shown.substr(0, shownSlash);
  }
  while (shownFolder.size() > 1 && shownFolder.ends_with("/")) shownFolder.pop_back();
  std::vector<std::string> found;
  Walk(files, folder, "", 0, found);
  std::sort(found.begin(), found.end());
  size_t first = StartOfBook(found);
  if (!start.empty()) {
    const auto it = std::find(found.begin(), found.end(), start);
    if (it == found.end()) found.insert(found.begin(), start);
    first = it == found.end() ? 0 : static_cast<size_t>(it - found.begin());
  }
  if (found.empty()) {
    why = shown + ": no Markdown files in it";
    return false;
  }
  // Moves the start text to the front and keeps the others sorted: with first = 2, the list a, b,
  // s, d becomes s, a, b, d. A plain swap would put a behind b.
  std::rotate(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(first),
              found.begin() + static_cast<std::ptrdiff_t>(first) + 1);
  for (const std::string& name : found) {
    Bytes text;
    // One unreadable file fails the whole book; the texts pushed before it stay in book.
    if (!ReadWhole(files, qor::JoinPath(folder, name), text)) {
      why = shownFolder;
      why += "/" + name + ": cannot be read";
      return false;
    }
    std::string shownName = shownFolder == "." ? std::string() : shownFolder + "/";
    shownName += name;
    book.push_back({std::move(shownName), std::move(text)});
  }
  return true;
}

}  // namespace qordoc
