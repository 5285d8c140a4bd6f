// Any text as qordoc source, built and exported as `qordoc export` does into
// a fresh folder beside links that lead out of it: nothing outside the site
// folder may be written, nothing outside the document's folder published,
// no page may hold the author's folders, and every href is relative.
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "DocumentFiles.h"
#include "ExportWriting.h"
#include "HtmlExport.h"
#include "authoring/SourceBuild.h"

namespace {

namespace fs = std::filesystem;

const char kSecret[] = "GEHEIM-AUSSERHALB";

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The folder of this process: outside/ holds what must stay unread and
// unwritten, run/ the document (run/doc) and the site (run/site) of one input.
const fs::path& Base() {
  static const fs::path base = [] {
    const fs::path shm = "/dev/shm";
    std::string pattern =
        ((fs::is_directory(shm) ? shm : fs::temp_directory_path()) / "qor_fuzz_export_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    fs::create_directories(fs::path(pattern) / "outside");
    Write(fs::path(pattern) / "outside" / "LEAK.ZXT", std::string(kSecret) + "\r\n");
    Write(fs::path(pattern) / "outside" / "OPFER.TXT", "unberuehrt");
    static char made[4096];
    pattern.copy(made, sizeof made - 1);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(made, ignored);
    });
    return fs::path(pattern);
  }();
  return base;
}

// Every file under dir but skip, with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir, const fs::path& skip) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path() == skip) {
      it.disable_recursion_pending();
      continue;
    }
    files[it->path().string()] = it->is_symlink()        ? "-> " + fs::read_symlink(it->path()).string()
                                 : it->is_regular_file() ? Read(it->path())
                                                         : "(dir)";
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  const qordoc::BuildResult built = qordoc::BuildFromSource(source, "f.qds");
  std::string start;
  for (const qordoc::OutputFile& f : built.files)
    if (start.empty() && f.name.size() > 4 && f.name.compare(f.name.size() - 4, 4, ".ZXT") == 0) start = f.name;
  if (start.empty()) return 0;
  const fs::path run = Base() / "run", doc = run / "doc", site = run / "site";
  fs::remove_all(run);
  fs::create_directories(doc);
  fs::create_directories(site);
  for (const qordoc::OutputFile& f : built.files) Write(doc / f.name, f.bytes);
  // Links left in the site folder under the names pages take.
  for (const char* name : {"index.html", "qor.css", "f.ZXT.html", "F.ZXT.html"})
    fs::create_symlink("../../outside/OPFER.TXT", site / name);
  const auto before = Snapshot(Base(), site);

  qordoc::ExportResult result;
  {
    qordoc::DocumentFiles files(doc.string(), true);
    result = qordoc::ExportHtml(files, start);
  }
  std::string why;
  if (!result.files.empty() && !qordoc::WriteSite(site.string(), result.files, why)) std::abort();

  if (Snapshot(Base(), site) != before) std::abort();  // written outside the site
  // What the source itself says may of course be on its pages.
  // Link targets are shown upper-cased, as the viewer holds them.
  std::string upper(source);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const bool saysSecret = upper.find(kSecret) != std::string::npos;
  const bool saysBase = source.find(Base().string()) != std::string_view::npos;
  const std::regex href("href=\"([^\"]*)\"");
  for (const qordoc::OutputFile& f : result.files) {
    if (!saysSecret && f.bytes.find(kSecret) != std::string::npos) std::abort();        // published from outside
    if (!saysBase && f.bytes.find(Base().string()) != std::string::npos) std::abort();  // the author's folders shown
    if (f.name.find('/') != std::string::npos || f.name.find(Base().string()) != std::string::npos) std::abort();
    if (!fs::is_regular_file(fs::symlink_status(site / f.name))) std::abort();
    for (std::sregex_iterator it(f.bytes.begin(), f.bytes.end(), href), end; it != end; ++it) {
      const std::string h = (*it)[1].str();
      if (h.rfind("./", 0) != 0 && h.rfind("#", 0) != 0) std::abort();
    }
  }
  return 0;
}
