// qordoc build: the sources as one build, written only when it has no error.
#include <cstdio>
#include <filesystem>

#include "Commands.h"
#include "DocumentFiles.h"
#include "QorDoc.h"

namespace qordoc {

std::string ProblemCount(int errors, int warnings) {
  const int problems = errors + warnings;
  std::string out = std::to_string(problems) + (problems == 1 ? " problem" : " problems");
  if (problems)
    out += " (" + std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") + std::to_string(warnings) +
           (warnings == 1 ? " warning)" : " warnings)");
  return out;
}

bool ReadSources(const std::vector<std::string>& names, std::vector<SourceFile>& sources) {
  for (const std::string& name : names) {
    Bytes text;
    if (!ReadHostFile(name, text)) {
      std::fprintf(stderr, "qordoc: cannot read %s\n", name.c_str());
      return false;
    }
    sources.push_back({name, text});
  }
  return true;
}

int BuildCommand(const std::vector<std::string>& args, const char* usage) {
  CommandLine line;
  std::string why;
  if (!ParseCommandLine(args, {"-o"}, true, false, line, why)) return UsageError(why, usage);
  if (line.files.empty()) return UsageError("build needs source files", usage);
  const std::string outDir = line.values.count("-o") ? line.values["-o"] : ".";
  std::vector<SourceFile> sources;
  if (!ReadSources(line.files, sources)) return 2;
  DocumentFiles existing(outDir, true);
  BuildOptions options;
  options.existing = &existing;
  options.shownDirectory = outDir;
  const BuildResult result = BuildFromSources(sources, options);
  for (const Diagnostic& d : result.diagnostics) std::fprintf(stderr, "%s\n", d.Text().c_str());
  const int errors = result.Count(Severity::Error), warnings = result.Count(Severity::Warning);
  if (errors || (line.werror && warnings)) {
    std::fprintf(stderr, "qordoc: nothing written: %s\n", ProblemCount(errors, warnings).c_str());
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  for (const OutputFile& f : result.files) {
    const std::string path = (std::filesystem::path(outDir) / f.name).string();
    if (!WriteHostFile(path, f.bytes)) {
      std::fprintf(stderr, "qordoc: cannot write %s\n", path.c_str());
      return 2;
    }
  }
  std::printf("%d texts, %d hot-area files, %d pictures, %d links written to %s; %s\n", result.texts,
              result.hotAreaFiles, result.pictures, result.links, outDir.c_str(),
              ProblemCount(errors, warnings).c_str());
  return 0;
}

}  // namespace qordoc
