// qordoc dump: source for built files. A .QDA is told by its content: a
// hot-area file starts with its magic, a text's link index is dumped with
// its text (once, however often it is named).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "Commands.h"
#include "ConfigurationFiles.h"
#include "DocumentFiles.h"
#include "SourceDump.h"
#include "authoring/SourceBuild.h"
#include "base/Cp437.h"
#include "platform/machine/FileService.h"

namespace qordoc {

namespace {

namespace fs = std::filesystem;

bool EndsWith(const std::string& name, const char* ending) {
  const std::string upper = UpperCaseName(name);
  const size_t n = std::strlen(ending);
  return upper.size() >= n && upper.compare(upper.size() - n, n, ending) == 0;
}

// A file of the directory by its DOS name, as the viewer started there finds it.
bool FindBeside(const std::string& directory, const std::string& dosName, std::string& hostPath) {
  DocumentFiles files(directory, true);
  FilesInUse use(files);
  return qor::FileExists(qor::Utf8ToCp437(dosName)) && qor::ResolveDosName(qor::Utf8ToCp437(dosName), hostPath);
}

// The text whose index the name is: a file beside it, not itself a .QDA,
// whose index name is this one; .ZXT first.
bool TextOfIndex(const std::string& directory, const std::string& indexName, std::string& hostPath) {
  DocumentFiles files(directory, true);
  FilesInUse use(files);
  std::vector<qor::DirEntry> entries;
  if (!qor::ListDosDirectory("", entries)) return false;
  std::string found;
  for (const qor::DirEntry& e : entries) {
    if (e.directory || EndsWith(e.name, ".QDA") || EndsWith(e.name, ".GIF")) continue;
    if (UpperCaseName(IndexFileNameFor(e.name)) != UpperCaseName(qor::Utf8ToCp437(indexName))) continue;
    if (found.empty() || EndsWith(e.name, ".ZXT")) found = e.name;
  }
  return !found.empty() && qor::ResolveDosName(found, hostPath);
}

std::string Key(const std::string& path) { return UpperCaseName(AbsoluteHostPath(path)); }

}  // namespace

int DumpCommand(const std::vector<std::string>& args, const char* usage) {
  CommandLine line;
  std::string why;
  if (!ParseCommandLine(args, {"-o"}, false, false, line, why)) return UsageError(why, usage);
  if (line.files.empty()) return UsageError("dump needs files", usage);
  // Texts named themselves: their indexes are dumped with them.
  std::set<std::string> texts;
  for (const std::string& name : line.files) {
    ConfigurationKind kind;
    if (!EndsWith(name, ".QDA") && !ConfigurationKindOf(name, kind)) texts.insert(Key(name));
  }
  std::set<std::string> done;
  std::string source;
  for (const std::string& name : line.files) {
    Bytes bytes;
    if (!ReadHostFile(name, bytes)) {
      std::fprintf(stderr, "qordoc: cannot read %s\n", name.c_str());
      return 2;
    }
    const fs::path path(name);
    const std::string dir = path.parent_path().empty() ? "." : path.parent_path().string();
    const std::string base = path.filename().string();
    const std::string stem = base.substr(0, base.find('.'));
    ConfigurationKind kind;
    std::string found;
    if (ConfigurationKindOf(name, kind)) {
      source += DumpConfigurationFile(kind, base, bytes);
    } else if (EndsWith(name, ".QDA")) {
      const bool magic = bytes.compare(0, 2, Bytes("M\x01", 2)) == 0;
      std::string text;
      if (!magic && TextOfIndex(dir, base, text)) {
        // A text's link index: dumped with its text, once.
        if (texts.count(Key(text)) || !done.insert(Key(text)).second) continue;
        Bytes zxt;
        if (!ReadHostFile(text, zxt)) {
          std::fprintf(stderr, "qordoc: cannot read %s\n", text.c_str());
          return 2;
        }
        source += DumpHypertext(fs::path(text).filename().string(), zxt, &bytes);
        continue;
      }
      std::string picture = stem + ".GIF";
      if (FindBeside(dir, picture, found)) picture = fs::path(found).filename().string();
      source += DumpHotAreas(picture, bytes);
    } else {
      if (!done.insert(Key(name)).second) continue;
      Bytes index;
      const bool hasIndex = FindBeside(dir, stem + ".QDA", found) && ReadHostFile(found, index);
      source += DumpHypertext(base, bytes, hasIndex ? &index : nullptr);
    }
  }
  if (!line.values.count("-o")) {
    std::fwrite(source.data(), 1, source.size(), stdout);
    return 0;
  }
  if (!WriteHostFile(line.values["-o"], source)) {
    std::fprintf(stderr, "qordoc: cannot write %s\n", line.values["-o"].c_str());
    return 2;
  }
  return 0;
}

}  // namespace qordoc
