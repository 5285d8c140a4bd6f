// The source builder: hypertexts, hot-area files, pictures and configuration
// files from the readable source format.
// The format is described in docs/qordoc.md.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "authoring/HypertextFiles.h"

namespace qordoc {

enum class Severity { Warning, Error };

struct Diagnostic {
  Severity severity = Severity::Error;
  std::string file;
  int line = 0;    // 1-based, 0 when none applies
  int column = 0;  // 1-based (characters of a source line, cells of a text line), 0 when none applies
  std::string message;
  std::string Text() const;  // "file:line:column: error: message"
};

// Where a piece of a built file stands in the sources.
struct Origin {
  std::string file;
  int line = 0;
  int column = 0;
};

enum class OutputKind { Text, Index, HotAreas, Picture, Configuration };

struct OutputFile {
  std::string name;  // as written in the source, e.g. "QOR.ZXT"
  Bytes bytes;
  OutputKind kind = OutputKind::Text;
  Origin block;  // the block directive
  // A text: each index group's line, and each group's link records. A
  // hot-area file: each area.
  std::vector<Origin> lines;
  std::vector<std::vector<Origin>> links;
};

struct BuildResult {
  std::vector<OutputFile> files;
  std::vector<Diagnostic> diagnostics;
  int texts = 0, hotAreaFiles = 0, pictures = 0, configurationFiles = 0, links = 0;
  // The texts in the order a reader meets them: the first text built, then
  // the texts its links lead to in the order they stand, and so on; texts
  // no link reaches at the end. A book's order (SUMMARY.md, a list of
  // chapters) is kept this way.
  std::vector<std::string> contents;
  bool Ok() const;  // no errors (warnings allowed)
  const Bytes* Find(std::string_view name) const;
  const OutputFile* FindFile(std::string_view name) const;  // any case
  int Count(Severity severity) const;
};

class BuildFiles;
class ConfigurationFormat;

struct BuildOptions {
  // Where the built files will lie: what a link names and the build does
  // not make is looked for there, as the viewer started there looks for it
  // (null: not looked for); the built files are held in it as well.
  // shownDirectory names it in warnings.
  BuildFiles* existing = nullptr;
  std::string shownDirectory;
  // The layout of the colour and settings files (null: such blocks are errors).
  const ConfigurationFormat* configurations = nullptr;
};

struct SourceFile {
  std::string name;  // used in diagnostics and for the implicit text's name
  std::string text;  // UTF-8
};

// Builds every file the sources describe. References between texts of one
// build are checked against the anchors of all of them. A source whose first
// lines come before any block directive forms the text stem + ".ZXT".
BuildResult BuildFromSources(const std::vector<SourceFile>& sources, const BuildOptions& options = {});
BuildResult BuildFromSource(std::string_view text, std::string_view sourceName);

// True when name can be written as an output file: a plain file name.
bool PlainFileName(const std::string& name);

}  // namespace qordoc
