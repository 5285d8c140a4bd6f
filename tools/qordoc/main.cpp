// qordoc: builds, dumps, checks, imports and exports the documents of the QOR viewer.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Commands.h"

namespace {

// Command line front end: main answers version and help requests itself and hands everything after
// the command word to one handler, whose result becomes the exit status. The usage text is passed
// along to the handlers too, so wrong options can be answered with the same wording. Help output
// also names the guide, looked up relative to the running program.
constexpr const char* kUsage =
    "usage: qordoc COMMAND [OPTIONS] FILE...\n"
    "\n"
    "  build [-o DIR] SOURCE...     build texts (.ZXT with .QDA), hot-area files,\n"
    "                               pictures, QOR.COL and QOR.SET into DIR\n"
    "  dump [-o FILE] FILE...       write the source of built files\n"
    "  check [-C DIR] TEXT          check TEXT and all it links to as the viewer\n"
    "  check [-C DIR] SOURCE...     started in DIR reads them (sources: built first)\n"
    "  import [-o DIR] [-v] FILE... make sources of UTF-8 text or Markdown files,\n"
    "  import [-o DIR] BOOK/        or of every Markdown file of a book's folder\n"
    "                               (start: SUMMARY.md, README.md or index.md);\n"
    "                               figures become GIF pictures in DIR\n"
    "  export [-C DIR] --html DIR TEXT  publish TEXT and all it links to as a web\n"
    "                               site, the files under TEXT's folder, -C DIR and\n"
    "                               the --drive folders (all: --allow-outside)\n"
    "  help                         this text\n"
    "  --version                    the name and the version\n"
    "\n"
    "--werror (build, check): warnings fail as errors do. --drive=X:DIR (check,\n"
    "export): drive X: is DIR, as for qor. Messages: FILE:LINE:COLUMN: error|warning:\n"
    "TEXT. Exit 0: done; 1: errors (or warnings with --werror); 2: wrong usage, or\n"
    "a file that cannot be read or written.\n";

// The guide as installed beside this program (PREFIX/share/doc/qor), else
// where it stands in the source tree.
std::string GuidePath() {
  std::error_code ec;
  // The link names the running executable on Linux. With the error code passed in, a failure does
  // not throw but leads to the source tree answer.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // Two steps up from the program gives the prefix: /usr/bin/qordoc leads to
    // /usr/share/doc/qor/qordoc.md.
    const std::filesystem::path installed = self.parent_path().parent_path() / "share/doc/qor/qordoc.md";
    if (std::filesystem::exists(installed, ec)) return installed.lexically_normal().string();
  }
  return "docs/qordoc.md in the source tree";
}

void Usage() {
  std::fputs(kUsage, stdout);
  std::printf("Tutorial and reference of the source format and every message:\n  %s\n", GuidePath().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // Looks at every argument before anything else, so "qordoc build --version" prints the version
  // and builds nothing.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("qordoc %s\n", QOR_VERSION);
      return 0;
    }
  // Must precede the read of argv[1] below.
  if (argc < 2) return qordoc::UsageError("no command given", kUsage);
  const std::string command = argv[1];
  if (command == "help" || command == "-h" || command == "--help") {
    Usage();
    return 0;
  }
  // Starts after the command word, which was tested above. A help option anywhere wins, even
  // before an unknown command is reported.
  for (int i = 2; i < argc; ++i)
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      Usage();
      return 0;
    }
  // Leaves out the program name and the command, so handlers see only their own options and files.
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "build") return qordoc::BuildCommand(args, kUsage);
  if (command == "dump") return qordoc::DumpCommand(args, kUsage);
  if (command == "check") return qordoc::CheckCommand(args, kUsage);
  if (command == "import") return qordoc::ImportCommand(args, kUsage);
  if (command == "export") return qordoc::ExportCommand(args, kUsage);
  return qordoc::UsageError("unknown command '" + command + "'", kUsage);
}
