// qordoc export --html DIR TEXT: the text and all it reaches as a web site.
#include <cstdio>
#include <filesystem>

#include "Commands.h"
#include "DocumentFiles.h"
#include "HtmlExport.h"

namespace qordoc {

// Returns 1 when a diagnostic is an error or nothing was produced, and 2 when a file cannot be
// written. Errors alone do not stop the writing: what was produced still goes out.
int ExportCommand(const std::vector<std::string>& args, const char* usage) {
  CommandLine line;
  std::string why;
  if (!ParseCommandLine(args, {"--html", "-C"}, false, true, line, why)) return UsageError(why, usage);
  if (!line.values.count("--html")) return UsageError("export needs --html DIR", usage);
  if (line.files.size() != 1) return UsageError("export needs one text", usage);
  const std::filesystem::path text(line.files[0]);
  const bool givenDirectory = line.values.count("-C") != 0;
  // Without -C, "docs/INTRO.TXT" is split into the directory "docs" and the name "INTRO.TXT". With
  // -C the name is passed on unchanged, to be found from the given directory.
  const std::string dir =
      givenDirectory ? line.values["-C"] : (text.parent_path().empty() ? "." : text.parent_path().string());
  DocumentFiles files(dir, true);
  const ExportResult result = ExportHtml(files, givenDirectory ? line.files[0] : text.filename().string());
  int errors = 0;
  for (const Diagnostic& d : result.diagnostics) {
    std::fprintf(stderr, "%s\n", d.Text().c_str());
    errors += d.severity == Severity::Error;
  }
  // Leaves before the output directory is created.
  if (result.files.empty()) return 1;
  const std::string out = line.values["--html"];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  for (const OutputFile& f : result.files) {
    const std::string path = (std::filesystem::path(out) / f.name).string();
    // A name may contain subdirectories, so the parent is made for each file. Failure here does
    // not throw; the write below reports it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!WriteHostFile(path, f.bytes)) {
      std::fprintf(stderr, "qordoc: cannot write %s\n", path.c_str());
      return 2;
    }
  }
  std::printf("%s, %s exported to %s (start page %s); %s\n", Counted(result.texts, "text").c_str(),
              Counted(result.pictures, "picture").c_str(), out.c_str(), result.startPage.c_str(),
              ProblemCount(errors, static_cast<int>(result.diagnostics.size()) - errors).c_str());
  return errors ? 1 : 0;
}

}  // namespace qordoc
