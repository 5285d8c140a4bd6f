// qordoc: builds, dumps and checks the document files of the QOR viewer.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DocumentCheck.h"
#include "HostFiles.h"
#include "QorDoc.h"

namespace {

namespace fs = std::filesystem;
using namespace qordoc;

constexpr const char* kUsage =
    "usage: qordoc COMMAND [OPTIONS] FILE...\n"
    "\n"
    "Commands:\n"
    "  build [-o DIR] SOURCE...\n"
    "      Builds every file the sources describe (texts .ZXT with their link\n"
    "      index .QDA, hot-area files .QDA, pictures .GIF) into DIR (default:\n"
    "      the current directory). Errors and warnings name file and line;\n"
    "      nothing is written when there is an error. Exit 0 without errors,\n"
    "      1 with errors, 2 when a file cannot be read or written.\n"
    "  dump [-o FILE] FILE...\n"
    "      Writes source for existing files to FILE (default: standard output).\n"
    "      A name ending in .QDA is read as a picture's hot-area file; any other\n"
    "      name as a text, with its link index (same name up to the first '.',\n"
    "      then .QDA, any case) when one lies beside it. Building the dump gives\n"
    "      the same bytes again. Exit 0, or 2 when a file cannot be read.\n"
    "  check [-C DIR] TEXT\n"
    "      Reads TEXT and everything its links reach, resolving names as the\n"
    "      viewer does when started in DIR (default: the directory of TEXT),\n"
    "      and lists what a reader would stumble on: missing anchors or files,\n"
    "      pictures the viewer refuses or that are damaged, hot-area files with\n"
    "      a wrong magic, lines past what the index describes, fields over their\n"
    "      limits. Exit 0 when nothing is found, 1 otherwise, 2 on usage errors.\n"
    "  help\n"
    "      Shows this text (also -h or --help, after any command too).\n"
    "  --version\n"
    "      Shows the name and the version.\n"
    "\n"
    "The source format is described in docs/qordoc.md.\n";

int Usage(const char* problem) {
  std::fprintf(stderr, "qordoc: %s\n\n%s", problem, kUsage);
  return 2;
}

// Splits the arguments after the command into an option's value and files;
// false with the problem in why.
bool Options(int argc, char** argv, const char* option, std::string& value, std::vector<std::string>& files,
             std::string& why) {
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], option) == 0) {
      if (i + 1 >= argc) {
        why = std::string(option) + " needs a value";
        return false;
      }
      value = argv[++i];
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      why = std::string("unknown option ") + argv[i];
      return false;
    } else {
      files.push_back(argv[i]);
    }
  }
  return true;
}

int Build(int argc, char** argv) {
  std::string outDir = ".";
  std::vector<std::string> names;
  std::string why;
  if (!Options(argc, argv, "-o", outDir, names, why)) return Usage(why.c_str());
  if (names.empty()) return Usage("build needs source files");
  std::vector<SourceFile> sources;
  for (const std::string& name : names) {
    Bytes text;
    if (!ReadHostFile(name, text)) {
      std::fprintf(stderr, "qordoc: cannot read %s\n", name.c_str());
      return 2;
    }
    sources.push_back({name, text});
  }
  const BuildResult result = BuildFromSources(sources);
  for (const Diagnostic& d : result.diagnostics) std::fprintf(stderr, "%s\n", d.Text().c_str());
  if (!result.Ok()) return 1;
  std::error_code ec;
  fs::create_directories(outDir, ec);
  for (const OutputFile& f : result.files) {
    const std::string path = (fs::path(outDir) / f.name).string();
    if (!WriteHostFile(path, f.bytes)) {
      std::fprintf(stderr, "qordoc: cannot write %s\n", path.c_str());
      return 2;
    }
  }
  return 0;
}

bool EndsWithQda(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".QDA";
}

int Dump(int argc, char** argv) {
  std::string outFile;
  std::vector<std::string> names;
  std::string why;
  if (!Options(argc, argv, "-o", outFile, names, why)) return Usage(why.c_str());
  if (names.empty()) return Usage("dump needs files");
  std::string source;
  for (const std::string& name : names) {
    Bytes bytes;
    if (!ReadHostFile(name, bytes)) {
      std::fprintf(stderr, "qordoc: cannot read %s\n", name.c_str());
      return 2;
    }
    const fs::path path(name);
    const std::string dir = path.parent_path().string();
    const std::string base = path.filename().string();
    const std::string stem = base.substr(0, base.find('.'));
    std::string found;
    if (EndsWithQda(name)) {
      std::string picture = stem + ".GIF";
      if (FindInDirectory(dir, picture, found)) picture = found;
      source += DumpHotAreas(picture, bytes);
    } else {
      Bytes index;
      const bool hasIndex = FindInDirectory(dir, stem + ".QDA", found) &&
                            ReadHostFile((fs::path(dir.empty() ? "." : dir) / found).string(), index);
      source += DumpHypertext(base, bytes, hasIndex ? &index : nullptr);
    }
  }
  if (outFile.empty()) {
    std::fwrite(source.data(), 1, source.size(), stdout);
    return 0;
  }
  if (!WriteHostFile(outFile, source)) {
    std::fprintf(stderr, "qordoc: cannot write %s\n", outFile.c_str());
    return 2;
  }
  return 0;
}

int Check(int argc, char** argv) {
  std::string dir;
  std::vector<std::string> names;
  std::string why;
  if (!Options(argc, argv, "-C", dir, names, why)) return Usage(why.c_str());
  if (names.size() != 1) return Usage("check needs one text");
  std::string start = names[0];
  if (dir.empty()) {
    const fs::path path(start);
    dir = path.parent_path().empty() ? "." : path.parent_path().string();
    start = path.filename().string();
  }
  HostFileSource files(dir);
  const std::vector<Finding> findings = CheckDocument(files, start);
  for (const Finding& f : findings) std::printf("%s\n", f.Text().c_str());
  return findings.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("qordoc %s\n", QOR_VERSION);
      return 0;
    }
  if (argc < 2) return Usage("no command given");
  const std::string command = argv[1];
  if (command == "help" || command == "-h" || command == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  for (int i = 2; i < argc; ++i)
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  if (command == "build") return Build(argc, argv);
  if (command == "dump") return Dump(argc, argv);
  if (command == "check") return Check(argc, argv);
  return Usage(("unknown command '" + command + "'").c_str());
}
