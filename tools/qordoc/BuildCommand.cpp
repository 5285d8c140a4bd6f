// qordoc build: the sources as one build, written only when it has no error.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "Commands.h"
#include "ConfigurationFiles.h"
#include "DocumentFiles.h"
#include "authoring/BuiltBookOrder.h"
#include "authoring/HypertextFiles.h"
#include "authoring/SourceBuild.h"
#include "document/BookOrder.h"

namespace qordoc {

// Adds a plain s for every count but 1, 0 included, so what has to be a word whose plural takes no
// more than an s.
std::string Counted(int n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

std::string ProblemCount(int errors, int warnings) {
  std::string out = Counted(errors + warnings, "problem");
  if (errors + warnings) out += " (" + Counted(errors, "error") + ", " + Counted(warnings, "warning") + ")";
  return out;
}

// Stops at the first file that cannot be read and leaves the earlier ones in sources, so a caller
// has to give up on false; both callers end with status 2.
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

namespace {
// The order of a book's texts beside them, for the viewer's ] and [; none
// when no built text has a table of contents.
bool WriteBookOrder(const std::string& outDir, const BuildResult& result) {
  const qor::BookOrder order = BuiltBookOrder(result);
  // No order counts as success with no file written, so false means only that a write failed.
  if (order.empty()) return true;
  return WriteHostFile((std::filesystem::path(outDir) / qor::kBookOrderFileName).string(), qor::FormatBookOrder(order));
}
}  // namespace

int BuildCommand(const std::vector<std::string>& args, const char* usage) {
  CommandLine line;
  std::string why;
  if (!ParseCommandLine(args, {"-o"}, true, false, line, why)) return UsageError(why, usage);
  if (line.files.empty()) return UsageError("build needs source files", usage);
  // The count comes first because operator[] on the map would add an empty value for a missing -o.
  const std::string outDir = line.values.count("-o") ? line.values["-o"] : ".";
  std::vector<SourceFile> sources;
  if (!ReadSources(line.files, sources)) return 2;
  DocumentFiles existing(outDir, true);
  BuildOptions options;
  // options holds a bare pointer to existing, which therefore has to outlive the call to
  // BuildFromSources.
  options.existing = &existing;
  options.shownDirectory = outDir;
  options.configurations = &TheConfigurationFormat();
  const BuildResult result = BuildFromSources(sources, options);
  // Errors first: what stops the build is not buried under warnings.
  std::vector<Diagnostic> said = result.diagnostics;
  // The stable form keeps the given order within each group: warning A, error B, warning C, error
  // D comes out as B, D, A, C.
  std::stable_partition(said.begin(), said.end(), [](const Diagnostic& d) { return d.severity == Severity::Error; });
  for (const Diagnostic& d : said) std::fprintf(stderr, "%s\n", d.Text().c_str());
  const int errors = result.Count(Severity::Error), warnings = result.Count(Severity::Warning);
  // With --werror a warning stops the build too, but is still printed and counted as a warning.
  // The test stands before the directory is created, so a refused build leaves the output
  // directory as it was.
  if (errors || (line.werror && warnings)) {
    std::fprintf(stderr, "qordoc: nothing written: %s\n", ProblemCount(errors, warnings).c_str());
    return 1;
  }
  std::error_code ec;
  // The overload with an error code does not throw; a directory that could not be made shows as a
  // failed write below.
  std::filesystem::create_directories(outDir, ec);
  for (const OutputFile& f : result.files) {
    const std::string path = (std::filesystem::path(outDir) / f.name).string();
    if (!WriteHostFile(path, f.bytes)) {
      std::fprintf(stderr, "qordoc: cannot write %s\n", path.c_str());
      return 2;
    }
  }
  if (!WriteBookOrder(outDir, result)) {
    std::fprintf(stderr, "qordoc: cannot write %s\n", std::string(qor::kBookOrderFileName).c_str());
    return 2;
  }
  std::string written = Counted(result.texts, "text") + ", " + Counted(result.hotAreaFiles, "hot-area file") + ", " +
                        Counted(result.pictures, "picture") + ", " + Counted(result.links, "link");
  // Named only when there are some, unlike the other counts, which are given even at 0.
  if (result.configurationFiles) written += ", " + Counted(result.configurationFiles, "configuration file");
  // Errors are 0 by now, so what can be left is warnings: two of them read "2 problems (0 errors,
  // 2 warnings)".
  std::printf("%s written to %s; %s\n", written.c_str(), outDir.c_str(), ProblemCount(errors, warnings).c_str());
  return 0;
}

}  // namespace qordoc
