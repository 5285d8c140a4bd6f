// qordoc import: one source for each UTF-8 text or Markdown file given.
#include <cstdio>
#include <filesystem>

#include "Commands.h"
#include "ConfigurationFiles.h"
#include "DocumentFiles.h"
#include "authoring/SourceBuild.h"
#include "authoring/TextImport.h"

namespace qordoc {

int ImportCommand(const std::vector<std::string>& args, const char* usage) {
  CommandLine line;
  std::string why;
  if (!ParseCommandLine(args, {"-o"}, false, false, line, why)) return UsageError(why, usage);
  if (line.files.empty()) return UsageError("import needs text or Markdown files", usage);
  const std::string outDir = line.values.count("-o") ? line.values["-o"] : ".";
  std::vector<SourceFile> files;
  if (!ReadSources(line.files, files)) return 2;
  const ImportResult imported = ImportTexts(files);
  for (const Diagnostic& d : imported.diagnostics) std::fprintf(stderr, "%s\n", d.Text().c_str());
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  std::vector<SourceFile> sources;
  for (const ImportedSource& s : imported.sources) {
    const std::string path = (std::filesystem::path(outDir) / s.sourceName).string();
    if (!WriteHostFile(path, s.text)) {
      std::fprintf(stderr, "qordoc: cannot write %s\n", path.c_str());
      return 2;
    }
    sources.push_back({path, s.text});
  }
  // What the sources will build, said now at their own lines.
  const BuildResult built = BuildFromSources(sources);
  for (const Diagnostic& d : built.diagnostics) std::fprintf(stderr, "%s\n", d.Text().c_str());
  const int warnings = static_cast<int>(imported.diagnostics.size()) + built.Count(Severity::Warning);
  std::printf("%s written to %s; %s\n", Counted(static_cast<int>(sources.size()), "source").c_str(), outDir.c_str(),
              ProblemCount(built.Count(Severity::Error), warnings).c_str());
  return built.Ok() ? 0 : 1;
}

}  // namespace qordoc
