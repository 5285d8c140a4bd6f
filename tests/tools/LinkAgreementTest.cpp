// One link, four readers: the viewer following it, qordoc check, qordoc
// export and qordoc build must open the same file, or agree that there is
// none, for every kind of target a document may hold.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "DocumentCheck.h"
#include "DocumentFiles.h"
#include "HtmlExport.h"
#include "authoring/SourceBuild.h"
#include "document/Document.h"
#include "document/HypertextFormat.h"
#include "document/Loader.h"
#include "platform/Machine.h"
#include "screen/Input.h"
#include "support/IndexBuilder.h"
#include "support/MemoryProcessRunner.h"
#include "support/ProgramHarness.h"

namespace qor::test {
namespace {

constexpr uint16_t kText = kLinkReference;
constexpr uint16_t kProgram = kLinkReference | kLinkRunProgram;

// Every text's one line is its own host path in brackets, so a reader's
// page says which file it opened.
const char* const kTexts[] = {"/TOP.ZXT", "/DOPPELT.ZXT", "/SUB/B.ZXT", "/SUB/DOPPELT.ZXT", "/A.B/C.ZXT"};
std::string Bracketed(const std::string& path) { return "[" + path + "]"; }

struct Row {
  const char* what;
  const char* holder;  // the text holding the link, as on the command line
  uint16_t flags;
  const char* label;
  const char* target;
  // The host path of the text opened, "missing", "exit", or for a program
  // its host path and arguments as "PATH|ARGUMENTS".
  const char* opens;
};

const Row kRows[] = {
    {"same directory", "START.ZXT", kText, "Fehlt", "TOP.ZXT", "/TOP.ZXT"},
    {"beside the holder", "SUB\\HOLDER.ZXT", kText, "Fehlt", "B.ZXT", "/SUB/B.ZXT"},
    {"the current directory first", "SUB\\HOLDER.ZXT", kText, "Fehlt", "DOPPELT.ZXT", "/DOPPELT.ZXT"},
    {"a drive letter", "START.ZXT", kText, "Fehlt", "C:\\SUB\\B.ZXT", "/SUB/B.ZXT"},
    {"a drive that is absent", "START.ZXT", kText, "Fehlt", "D:\\TOP.ZXT", "missing"},
    {"up from beside the holder", "SUB\\DEEP\\HOLDER.ZXT", kText, "Fehlt", "..\\B.ZXT", "/SUB/B.ZXT"},
    {"a dot in a directory name", "START.ZXT", kText, "Fehlt", "A.B\\C.ZXT", "/A.B/C.ZXT"},
    {"upper-cased as the loader holds it", "START.ZXT", kText, "Fehlt", "sub\\b.zxt", "/SUB/B.ZXT"},
    {"a missing file", "START.ZXT", kText, "Fehlt", "FEHLT.ZXT", "missing"},
    {"a program with arguments", "SUB\\HOLDER.ZXT", kProgram, "", "RUN.SH EINS ZWEI", "/SUB/RUN.SH|EINS ZWEI"},
    {"a missing program", "START.ZXT", kProgram, "", "NICHTDA.SH EINS", "missing"},
    {"the exit label", "START.ZXT", kText, "&Ende", "TOP.ZXT", "exit"},
};

// The files of one row: the holder with its link, and every text it may reach.
std::vector<std::pair<std::string, std::string>> FilesOf(const Row& row) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* t : kTexts) files.emplace_back(t, Bracketed(t) + "\r\n");
  files.emplace_back("/SUB/RUN.SH", "#!/bin/sh\n");
  std::string holder = "/" + std::string(row.holder);
  for (char& c : holder)
    if (c == '\\') c = '/';
  files.emplace_back(holder, "Verweis\r\n");
  const std::string index = holder.substr(0, holder.size() - 4) + ".QDA";
  files.emplace_back(index, IndexBuilder().Group(0).Link(row.flags, row.label, row.target, 0, 6).End().bytes);
  return files;
}

std::string FirstLine() {
  const Line* l = TheDocument().firstLine;
  return l ? std::string(l->text, strnlen(l->text, kLineCells)) : "";
}

// The text whose line a page shows, or "".
std::string TextShownIn(const std::string& page) {
  for (const char* t : kTexts)
    if (page.find(Bracketed(t)) != std::string::npos) return t;
  return "";
}

std::string ViewerOpens(const Row& row) {
  ProgramHarness program;
  MemoryProcessRunner runner;
  InstallProcessRunner(&runner);
  for (const auto& [path, bytes] : FilesOf(row)) program.files.AddFile(path, bytes);
  std::string opens;
  auto& c = program.console;
  c.Idle(2);
  c.Key(kKeyEnter);
  c.Idle(2);
  c.Check([&] {
    if (program.ScreenContains("Datei nicht gefunden"))
      opens = "missing";
    else if (program.ScreenContains("Wollen Sie das Programm beenden"))
      opens = "exit";
    else if (!runner.runs.empty()) {
      opens = runner.runs[0][0] + "|";
      for (size_t i = 1; i < runner.runs[0].size(); ++i) opens += (i > 1 ? " " : "") + runner.runs[0][i];
    } else
      opens = FirstLine().substr(1, FirstLine().size() - 2);
  });
  program.Run({row.holder});
  InstallProcessRunner(nullptr);
  return opens;
}

qordoc::DocumentFiles HeldFiles(const Row& row) {
  qordoc::DocumentFiles files("/");
  for (const auto& [path, bytes] : FilesOf(row)) files.Add(path, bytes);
  return files;
}

std::string CheckOpens(const Row& row) {
  qordoc::DocumentFiles files = HeldFiles(row);
  const qordoc::CheckResult r = qordoc::CheckDocuments(files, {row.holder});
  for (const qordoc::Diagnostic& d : r.diagnostics) {
    if (d.message.find("file not found") != std::string::npos) return "missing";
    // A text is named where its anchor is missing.
    const std::smatch m = [&] {
      std::smatch found;
      static const std::regex inText("does not exist in ([^,;]*)");
      std::regex_search(d.message, found, inText);
      return found;
    }();
    if (!m.empty()) return "/" + m[1].str();
  }
  return r.texts == 1 ? "exit or program" : "nothing said";
}

std::string ExportOpens(const Row& row) {
  qordoc::DocumentFiles files = HeldFiles(row);
  const qordoc::ExportResult site = qordoc::ExportHtml(files, row.holder);
  std::string holderPage;
  for (const auto& f : site.files)
    if (f.name == site.startPage) holderPage = f.bytes;
  std::smatch m;
  if (std::regex_search(holderPage, m, std::regex("<a class=\"link\" href=\"(?:\\./)?([^\"#]*)#"))) {
    for (const auto& f : site.files)
      if (f.name == m[1].str()) return TextShownIn(f.bytes);
    return "a page that is not there: " + m[1].str();
  }
  if (std::regex_search(holderPage, m, std::regex("title=\"file not found: "))) return "missing";
  if (holderPage.find("class=\"link inert\"") != std::string::npos) return "exit or program";
  return "no link";
}

// The build writes its texts where the viewer starts; the links of a text
// there are looked for among the files already in that directory.
std::string BuildOpens(const Row& row) {
  qordoc::DocumentFiles files = HeldFiles(row);
  qordoc::BuildOptions options;
  options.existing = &files;
  std::string target;
  for (const char* p = row.target; *p; ++p) {
    if (*p == '\\') target += '\\';
    target += *p;
  }
  const std::string source = "@text START.ZXT\nVerweis\n@link flags=" + std::to_string(row.flags) + " label=\"" +
                             row.label + "\" target=\"" + target + "\" column=0 extent=6\n";
  const qordoc::BuildResult r = qordoc::BuildFromSources({{"s.qds", source}}, options);
  for (const qordoc::Diagnostic& d : r.diagnostics)
    if (d.message.find("neither built here") != std::string::npos) return "missing";
  return r.Ok() ? "found" : "build failed";
}

TEST(LinkAgreement, TheViewerAndQordocBuildCheckAndExportOpenTheSameFile) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    const std::string opens = row.opens;
    EXPECT_EQ(ViewerOpens(row), opens);
    const bool text = opens.front() == '/' && opens.find('|') == std::string::npos;
    EXPECT_EQ(CheckOpens(row), text || opens == "missing" ? opens : "exit or program");
    // Programs and the exit label are inert on the web; the rest lead where the viewer goes.
    EXPECT_EQ(ExportOpens(row),
              text || (opens == "missing" && !(row.flags & kLinkRunProgram)) ? opens : "exit or program");
    if (std::string(row.holder) == "START.ZXT") {
      EXPECT_EQ(BuildOpens(row), opens == "missing" ? "missing" : "found");
    }
  }
}

// A broken link is the same kind of problem for each tool: build, check and
// export call a link to a missing text, picture or program an error, from a
// text as from a picture's hot area, and say nothing of one that is there.
// Export names each holder and target once, as check names the first use.
struct SeverityRow {
  const char* what;
  const char* target;   // the destination as the source writes it
  const char* missing;  // the name the diagnostics give, or nullptr when the file is there
};

const SeverityRow kSeverityRows[] = {
    {"a present text", "TOP.ZXT", nullptr},         {"a missing text", "FEHLT.ZXT", "FEHLT.ZXT"},
    {"a present picture", "FOTO.GIF", nullptr},     {"a missing picture", "FEHLT.GIF", "FEHLT.GIF"},
    {"a present program", "!RUN.SH EINS", nullptr}, {"a missing program", "!NICHTDA.SH EINS", "NICHTDA.SH"},
};

// The worst of what a tool said: "nothing", "warning" or "error".
std::string Worst(const std::vector<qordoc::Diagnostic>& said) {
  std::string worst = "nothing";
  for (const qordoc::Diagnostic& d : said)
    worst = d.severity == qordoc::Severity::Error ? "error" : worst == "error" ? worst : "warning";
  return worst;
}

std::string Listed(const std::vector<qordoc::Diagnostic>& said) {
  std::string out;
  for (const qordoc::Diagnostic& d : said) out += d.Text() + "\n";
  return out;
}

TEST(LinkAgreement, BuildCheckAndExportCallABrokenLinkTheSameKindOfProblem) {
  const qordoc::BuildResult foto = qordoc::BuildFromSource("@picture FOTO.GIF 320 200 256\nfill 2\n", "f.qds");
  ASSERT_TRUE(foto.Ok() && foto.Find("FOTO.GIF")) << Listed(foto.diagnostics);
  for (const SeverityRow& row : kSeverityRows)
    for (const bool fromPicture : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (fromPicture ? ", from a hot area" : ", from a text"));
      // Two links to the target in one holder.
      const std::string t = row.target;
      const std::string source =
          fromPicture ? "@text START.ZXT\n[Bild](BILD.GIF)\n@picture BILD.GIF 320 200 256\nfill 1\n@hotareas BILD.GIF\n"
                        "@area to=\"" +
                            t + "\" rect=0,0,10,10\n@area to=\"" + t + "\" rect=20,0,30,10\n"
                      : "@text START.ZXT\n[Verweis](" + t + ") [nochmal](" + t + ")\n";
      qordoc::DocumentFiles beside("/");
      beside.Add("/TOP.ZXT", "[/TOP.ZXT]\r\n");
      beside.Add("/FOTO.GIF", *foto.Find("FOTO.GIF"));
      beside.Add("/RUN.SH", "#!/bin/sh\n");
      qordoc::BuildOptions options;
      options.existing = &beside;
      const qordoc::BuildResult built = qordoc::BuildFromSources({{"s.qds", source}}, options);
      // The same files, built without looking beside, for the readers of built files.
      qordoc::DocumentFiles files = beside;
      for (const auto& f : qordoc::BuildFromSources({{"s.qds", source}}).files) files.Add("/" + f.name, f.bytes);
      const qordoc::CheckResult checked = qordoc::CheckDocuments(files, {"START.ZXT"});
      const qordoc::ExportResult site = qordoc::ExportHtml(files, "START.ZXT");
      const std::string expected = row.missing ? "error" : "nothing";
      EXPECT_EQ(Worst(built.diagnostics), expected) << Listed(built.diagnostics);
      EXPECT_EQ(Worst(checked.diagnostics), expected) << Listed(checked.diagnostics);
      EXPECT_EQ(Worst(site.diagnostics), expected) << Listed(site.diagnostics);
      EXPECT_FALSE(site.files.empty());  // the site is written regardless
      if (!row.missing) continue;
      EXPECT_EQ(built.Count(qordoc::Severity::Error), 2) << Listed(built.diagnostics);
      EXPECT_EQ(checked.Count(qordoc::Severity::Error), 2) << Listed(checked.diagnostics);
      EXPECT_EQ(site.diagnostics.size(), 1u) << Listed(site.diagnostics);
      if (checked.diagnostics.empty() || site.diagnostics.empty()) continue;
      const qordoc::Diagnostic& first = checked.diagnostics[0];
      const qordoc::Diagnostic& exported = site.diagnostics[0];
      EXPECT_EQ(exported.message, first.message);
      EXPECT_NE(exported.message.find(std::string("file not found: ") + row.missing), std::string::npos);
      EXPECT_EQ(exported.file, fromPicture ? "BILD.GIF" : "START.ZXT");
      if (!fromPicture) {
        EXPECT_EQ(exported.Text(), first.Text());
      }
      // The link stays on the page, inert, titled with what is wrong (a program with its command, as always).
      std::string page;
      for (const auto& f : site.files)
        if (f.name == (fromPicture ? "BILD.GIF.html" : "START.ZXT.html")) page = f.bytes;
      const std::string title = t[0] == '!' ? t.substr(1) : std::string("file not found: ") + row.missing;
      EXPECT_NE(page.find(fromPicture ? "nohref" : "class=\"link inert\""), std::string::npos) << page;
      EXPECT_NE(page.find("title=\"" + title + "\""), std::string::npos) << page;
    }
}

}  // namespace
}  // namespace qor::test
