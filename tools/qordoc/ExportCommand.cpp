// qordoc export --html DIR TEXT: the text and all it reaches as a web site.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "Commands.h"
#include "DocumentFiles.h"
#include "ExportWriting.h"
#include "HtmlExport.h"
#include "platform/machine/FileService.h"

namespace qordoc {

int ExportCommand(const std::vector<std::string>& given, const char* usage) {
  std::vector<std::string> args = given;
  ExportOptions options;
  // std::remove shifts the other arguments forward and returns their new end, which equals
  // args.end() only if the option was absent. That comparison has to come before the erase, which
  // invalidates the iterators.
  const auto allow = std::remove(args.begin(), args.end(), std::string("--allow-outside"));
  options.allowOutside = allow != args.end();
  args.erase(allow, args.end());
  CommandLine line;
  std::string why;
  if (!ParseCommandLine(args, {"--html", "-C"}, false, true, line, why)) return UsageError(why, usage);
  if (!line.values.count("--html")) return UsageError("export needs --html DIR", usage);
  if (line.files.size() != 1) return UsageError("export needs one text", usage);
  const std::filesystem::path text(line.files[0]);
  const bool givenDirectory = line.values.count("-C") != 0;
  // Without -C, "docs/A.TXT" is split: "docs" becomes the directory and "A.TXT" the name to
  // export. With -C the name is passed on as given, to be found from that directory.
  const std::string dir =
      givenDirectory ? line.values["-C"] : (text.parent_path().empty() ? "." : text.parent_path().string());
  // The drives' folders may be published besides the start text's and -C.
  for (const std::string& a : args)
    if (a.rfind("--drive=", 0) == 0) options.folders.push_back(qor::DriveRoot(a[8]));
  DocumentFiles files(dir, true);
  const ExportResult result = ExportHtml(files, givenDirectory ? line.files[0] : text.filename().string(), options);
  int errors = 0;
  for (const Diagnostic& d : result.diagnostics) {
    std::fprintf(stderr, "%s\n", d.Text().c_str());
    errors += d.severity == Severity::Error;
  }
  // Nothing to publish: the diagnostics are already printed, and the output directory is not
  // touched.
  if (result.files.empty()) return 1;
  const std::string out = line.values["--html"];
  if (!WriteSite(out, result.files, why)) {
    std::fprintf(stderr, "qordoc: %s\n", why.c_str());
    return 2;
  }
  std::printf("%s, %s exported to %s (start page %s); %s\n", Counted(result.texts, "text").c_str(),
              Counted(result.pictures, "picture").c_str(), out.c_str(), result.startPage.c_str(),
              ProblemCount(errors, static_cast<int>(result.diagnostics.size()) - errors).c_str());
  // Errors do not hold back the site, which is written by now; they only turn the exit code to 1.
  // Other severities leave it 0, and 2 means that writing failed.
  return errors ? 1 : 0;
}

}  // namespace qordoc
