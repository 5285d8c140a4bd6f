// qordoc import: one source for each UTF-8 text or Markdown file given, or
// for each Markdown file of a book's folder; the figures as GIF pictures
// beside them.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "Commands.h"
#include "ConfigurationFiles.h"
#include "DocumentFiles.h"
#include "authoring/BookSources.h"
#include "authoring/ImportCharacters.h"
#include "authoring/SourceBuild.h"
#include "authoring/TextImport.h"
#include "platform/host/HostFileSystem.h"

namespace qordoc {

namespace {

// Errors before warnings, each kind in the order found.
void Report(std::vector<Diagnostic> diagnostics) {
  // The partition must be stable, or diagnostics of the same severity would lose the order in
  // which they were found.
  std::stable_partition(diagnostics.begin(), diagnostics.end(),
                        [](const Diagnostic& d) { return d.severity == Severity::Error; });
  for (const Diagnostic& d : diagnostics) std::fprintf(stderr, "%s\n", d.Text().c_str());
}

}  // namespace

// Reads all inputs, converts them together, writes sources and pictures, then runs a build over
// the sources just to report its problems. Returns 2 when reading or writing fails, which can
// leave earlier files written, and 1 when the files are written but the build finds errors.
int ImportCommand(const std::vector<std::string>& given, const char* usage) {
  std::vector<std::string> args;
  bool verbose = false;
  // Taken out first because the parser below is told only of -o.
  for (const std::string& a : given) {
    if (a == "-v")
      verbose = true;
    else
      args.push_back(a);
  }
  CommandLine line;
  std::string why;
  if (!ParseCommandLine(args, {"-o"}, false, false, line, why)) return UsageError(why, usage);
  if (line.files.empty()) return UsageError("import needs text or Markdown files, or a book's folder", usage);
  const std::string outDir = line.values.count("-o") ? line.values["-o"] : ".";
  std::vector<SourceFile> files;
  qor::HostFileSystem host;
  for (const std::string& name : line.files) {
    // With an error code the test does not throw; a name that cannot be examined counts as no
    // folder and goes on to ReadSources.
    std::error_code ec;
    const bool folder = std::filesystem::is_directory(name, ec);
    // A summary file stands for its book only when it is the sole argument; among others it is
    // read as an ordinary text.
    if (folder || (line.files.size() == 1 && Lower(std::filesystem::path(name).filename().string()) == "summary.md")) {
      if (!CollectBook(host, AbsoluteHostPath(name), name, files, why)) {
        std::fprintf(stderr, "qordoc: %s\n", why.c_str());
        return 2;
      }
      continue;
    }
    if (!ReadSources({name}, files)) return 2;
  }
  ImportOptions options;
  options.verbose = verbose;
  options.readFile = [](const std::string& path, Bytes& bytes) { return ReadHostFile(path, bytes); };
  const ImportResult imported = ImportTexts(files, options);
  // The result is not looked at here: when the folder is missing, the first write into it fails
  // and ends the command.
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  std::vector<SourceFile> sources;
  for (const ImportedSource& s : imported.sources) {
    const std::string path = (std::filesystem::path(outDir) / s.sourceName).string();
    if (!WriteHostFile(path, s.text)) {
      std::fprintf(stderr, "qordoc: cannot write %s\n", path.c_str());
      return 2;
    }
    // Kept under the path written to, so that the build's messages can point into the new file and
    // not into the imported one.
    sources.push_back({path, s.text});
  }
  for (const ImportedPicture& p : imported.pictures) {
    const std::string path = (std::filesystem::path(outDir) / p.name).string();
    if (!WriteHostFile(path, p.bytes)) {
      std::fprintf(stderr, "qordoc: cannot write %s\n", path.c_str());
      return 2;
    }
  }
  // What the sources will build beside the pictures, said now at their own lines.
  DocumentFiles existing(outDir, true);
  BuildOptions build;
  // The build looks in the output folder for existing files, so the pictures must be written
  // before it runs.
  build.existing = &existing;
  build.shownDirectory = outDir;
  build.configurations = &TheConfigurationFormat();
  // Only the diagnostics, their counts and the success of this build are used; its output is not
  // written.
  const BuildResult built = BuildFromSources(sources, build);
  std::vector<Diagnostic> all = imported.diagnostics;
  all.insert(all.end(), built.diagnostics.begin(), built.diagnostics.end());
  Report(all);
  const int warnings = static_cast<int>(imported.diagnostics.size()) + built.Count(Severity::Warning);
  std::string written = Counted(static_cast<int>(sources.size()), "source");
  if (!imported.pictures.empty()) written += " and " + Counted(static_cast<int>(imported.pictures.size()), "picture");
  std::printf("%s written to %s (start: %s); %s\n", written.c_str(), outDir.c_str(),
              sources.empty() ? "-" : imported.sources.front().sourceName.c_str(),
              ProblemCount(built.Count(Severity::Error), warnings).c_str());
  return built.Ok() ? 0 : 1;
}

}  // namespace qordoc
