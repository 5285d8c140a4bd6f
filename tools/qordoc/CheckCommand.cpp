// qordoc check: a built text and all it reaches, or sources built in memory
// first, read as the viewer started in a directory reads them.
#include <cstdio>
#include <filesystem>
#include <set>
#include <tuple>

#include "Commands.h"
#include "ConfigurationFiles.h"
#include "DocumentCheck.h"
#include "DocumentFiles.h"
#include "authoring/SourceBuild.h"

namespace qordoc {

namespace {

bool IsSource(const std::string& name) {
  const std::string upper = UpperCaseName(name);
  // The length test guards the subtraction: for a shorter name size() - 4 would wrap and compare
  // would throw. It also means that a name of just ".qds" is no source.
  return upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".QDS") == 0;
}

}  // namespace

int CheckCommand(const std::vector<std::string>& args, const char* usage) {
  CommandLine line;
  std::string why;
  if (!ParseCommandLine(args, {"-C"}, true, true, line, why)) return UsageError(why, usage);
  if (line.files.empty()) return UsageError("check needs one text, or sources", usage);
  // One name that is not a source makes the whole list count as built texts, and of those just one
  // is allowed, so a mixed list is refused.
  bool sources = true;
  for (const std::string& f : line.files) sources = sources && IsSource(f);
  if (!sources && line.files.size() != 1) return UsageError("check needs one text, or sources (.qds)", usage);
  const std::filesystem::path first(line.files[0]);
  const bool givenDirectory = line.values.count("-C") != 0;
  const std::string dir =
      givenDirectory ? line.values["-C"] : (first.parent_path().empty() ? "." : first.parent_path().string());
  DocumentFiles files(dir, true);
  std::vector<Diagnostic> diagnostics;
  std::vector<std::string> starts;
  BuildResult built;
  if (sources) {
    std::vector<SourceFile> sourceFiles;
    if (!ReadSources(line.files, sourceFiles)) return 2;
    BuildOptions options;
    options.configurations = &TheConfigurationFormat();
    built = BuildFromSources(sourceFiles, options);
    diagnostics = built.diagnostics;
    // The built files are laid over the directory in memory, and the texts among them become the
    // starts. After a failed build nothing is added and the check is skipped, so the build's own
    // diagnostics are all that is shown.
    if (built.Ok()) {
      for (const OutputFile& f : built.files) {
        files.Add(f.name, f.bytes);
        if (f.kind == OutputKind::Text) starts.push_back(f.name);
      }
    }
  } else {
    // Without -C the directory is split off the name, as files already starts there: docs/a
    // becomes directory docs and start a.
    starts.push_back(givenDirectory ? line.files[0] : first.filename().string());
  }
  CheckResult result;
  if (!sources || built.Ok()) result = CheckDocuments(files, starts, sources ? &built : nullptr);
  // Files the check read are named relative to the directory; shown as the
  // user named it. Sources keep the names they were given by.
  const std::string prefix = dir == "." ? "" : (std::filesystem::path(dir) / "").string();
  std::set<std::string> sourceNames(line.files.begin(), line.files.end());
  std::set<std::tuple<std::string, int, int>> seen;
  // Filled from the build's findings alone and by place, not by message: a check finding at a
  // place the build has named is dropped, while two check findings at one place both stay.
  for (const Diagnostic& d : diagnostics) seen.insert({d.file, d.line, d.column});
  for (Diagnostic d : result.diagnostics) {
    if (sources && seen.count({d.file, d.line, d.column})) continue;  // the build said it already
    if (!d.file.empty() && d.file[0] != '/' && !sourceNames.count(d.file)) d.file = prefix + d.file;
    diagnostics.push_back(d);
  }
  int errors = 0, warnings = 0;
  for (const Diagnostic& d : diagnostics) {
    std::printf("%s\n", d.Text().c_str());
    (d.severity == Severity::Error ? errors : warnings) += 1;
  }
  std::printf("%s, %s, %s, %s\n", Counted(result.texts, "text").c_str(), Counted(result.pictures, "picture").c_str(),
              Counted(result.links, "link").c_str(), ProblemCount(errors, warnings).c_str());
  // The conditional binds more loosely than ||, so the whole test chooses between 1 and 0.
  return errors || (line.werror && warnings) ? 1 : 0;
}

}  // namespace qordoc
