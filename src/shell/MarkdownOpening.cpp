/*
 * Lets a Markdown file or a book folder be opened like a finished text. The argument is resolved
 * to a host path, its sources are collected, imported and built, and the results are added to the
 * held files under the source's folder. The argument is then rewritten to name the first built
 * text. An argument that is no Markdown is left as it is and counts as success; false comes only
 * with a reason in why.
 */
#include "shell/MarkdownOpening.h"

#include "authoring/BookSources.h"
#include "authoring/BuiltBookOrder.h"
#include "authoring/ImportCharacters.h"
#include "authoring/TextImport.h"
#include "base/Cp437.h"

namespace qor {

namespace {

bool StartName(const std::string& name) {
  const std::string lower = qordoc::Lower(name);
  return lower == "summary.md" || lower == "readme.md" || lower == "index.md";
}

// A folder is a book when its start text lies in it.
bool BookFolder(FileSystem& files, const std::string& folder) {
  std::vector<DirEntry> entries;
  // A folder that cannot be listed counts as no book, so the argument passes through unchanged.
  if (!files.List(folder, entries)) return false;
  for (const DirEntry& e : entries)
    if (!e.directory && StartName(e.name)) return true;
  return false;
}

}  // namespace

bool OpenMarkdown(FileSystem& files, std::unique_ptr<qordoc::HeldFiles>& held, std::string& argument,
                  std::string& why) {
  // The argument comes in CP437, while the file system is asked with UTF-8 paths.
  const std::string given = Cp437ToUtf8(argument);
  std::string path = given.starts_with("/") ? given : JoinPath(files.CurrentDirectory(), given);
  while (path.size() > 1 && path.ends_with("/")) path.pop_back();
  bool directory = false;
  if (given.empty() || !files.Stat(path, directory)) return true;
  const std::string base = path.substr(path.rfind('/') + 1);
  // A folder needs a start text directly in it, a file a Markdown name; everything else is left to
  // the caller.
  if (directory ? !BookFolder(files, path) : !qordoc::IsMarkdownName(base)) return true;

  std::vector<qordoc::SourceFile> book;
  std::string reason;
  // A start text stands for its whole book: "README.md" collects the book, while "kapitel.md" is
  // read alone.
  if (directory || StartName(base)) {
    if (!qordoc::CollectBook(files, path, path, book, reason)) {
      why = "das Buch kann nicht gelesen werden";
      return false;
    }
  } else {
    qordoc::Bytes text;
    if (!qordoc::ReadWhole(files, path, text)) {
      why = "die Datei kann nicht gelesen werden";
      return false;
    }
    book.push_back({path, std::move(text)});
  }
  qordoc::ImportOptions options;
  // The importer reads further files through the same file system; the reference is used only
  // during this call.
  options.readFile = [&files](const std::string& file, qordoc::Bytes& bytes) {
    return qordoc::ReadWhole(files, file, bytes);
  };
  const qordoc::ImportResult imported = qordoc::ImportTexts(book, options);
  std::vector<qordoc::SourceFile> sources;
  for (const qordoc::ImportedSource& s : imported.sources) sources.push_back({s.sourceName, s.text});
  const qordoc::BuildResult built = qordoc::BuildFromSources(sources);
  // Checked before held is touched, so a failed build adds nothing to it.
  if (!built.Ok() || imported.sources.empty()) {
    why = "der Text läßt sich nicht aufbereiten";
    return false;
  }
  const std::string folder = directory ? path : ParentOf(path);
  // Files held already are kept and the new ones join them.
  if (!held) held = std::make_unique<qordoc::HeldFiles>(files);
  for (const qordoc::OutputFile& f : built.files) held->Add(JoinPath(folder, f.name), f.bytes);
  for (const qordoc::ImportedPicture& p : imported.pictures) held->Add(JoinPath(folder, p.name), p.bytes);
  // The order of the book's chapters, for the keys that go to the next and the previous one.
  const BookOrder order = qordoc::BuiltBookOrder(built);
  if (!order.empty()) held->Add(JoinPath(folder, std::string(kBookOrderFileName)), FormatBookOrder(order));
  // Back to CP437, the form in which the argument was given.
  argument = Utf8ToCp437(JoinPath(folder, imported.sources.front().textName));
  return true;
}

}  // namespace qor
