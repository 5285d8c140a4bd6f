// What `qordoc export` reads and writes on the host: only the files under the
// document's folders are published (a link elsewhere stays inert and is
// warned of), no page shows a folder of the author's machine, and writing the
// site never goes through a link found in its folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Commands.h"
#include "DocumentFiles.h"
#include "HtmlExport.h"
#include "authoring/SourceBuild.h"
#include "platform/machine/FileService.h"

namespace {

namespace fs = std::filesystem;
using qordoc::Bytes;

class ExportOnHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qordoc_export_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    fs::create_directories(root / "doc");
    fs::create_directories(root / "outside");
    ASSERT_TRUE(qordoc::WriteHostFile((root / "outside" / "LEAK.ZXT").string(), "GEHEIM\r\n"));
    const qordoc::BuildResult built = qordoc::BuildFromSource(
        "@text START.ZXT\n"
        "[Teil](TEIL.ZXT) [Passwort](/ETC/PASSWD) [Leck](../outside/LEAK.ZXT) [DOS](..\\OUTSIDE\\LEAK.ZXT)\n"
        "[Absolut](" +
            (root / "outside" / "LEAK.ZXT").string() +
            ") [Verknuepft](LINKED.ZXT) [Laufwerk](D:\\LEAK.ZXT) [Index](INDEX.ZXT)\n"
            "@text TEIL.ZXT\n"
            "Ein Teil.\n"
            "@text INDEX.ZXT\n"
            "[Innen](TEIL.ZXT)\n",
        "start.qds");
    for (const auto& f : built.files) ASSERT_TRUE(qordoc::WriteHostFile((root / "doc" / f.name).string(), f.bytes));
    // A link inside the folder to a file outside it.
    fs::create_symlink("../outside/LEAK.ZXT", root / "doc" / "LINKED.ZXT");
    // A text inside whose link index lies outside, read with it.
    fs::remove(root / "doc" / "INDEX.QDA");
    ASSERT_TRUE(qordoc::WriteHostFile((root / "outside" / "INDEX.QDA").string(), "GEHEIM"));
    fs::create_symlink("../outside/INDEX.QDA", root / "doc" / "INDEX.QDA");
  }
  void TearDown() override {
    qor::ResetDriveRoots();
    fs::remove_all(root);
  }
  qordoc::ExportResult Export(const qordoc::ExportOptions& options) {
    qordoc::DocumentFiles files((root / "doc").string(), true);
    return qordoc::ExportHtml(files, "START.ZXT", options);
  }
  static bool Holds(const qordoc::ExportResult& site, const std::string& text) {
    for (const auto& f : site.files)
      if (f.name.find(text) != std::string::npos || f.bytes.find(text) != std::string::npos) return true;
    return false;
  }
  // Runs the command; its output goes nowhere.
  int Command(const std::vector<std::string>& args) {
    std::fflush(stdout);
    std::fflush(stderr);
    const int out = dup(1), err = dup(2);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    const int status = qordoc::ExportCommand(args, "usage\n");
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    return status;
  }
  fs::path root;
};

TEST_F(ExportOnHostTest, OnlyFilesUnderTheDocumentsFoldersArePublished) {
  const std::string outside = fs::canonical(root / "outside" / "LEAK.ZXT").string();
  struct Case {
    const char* what;
    qordoc::ExportOptions options;
    bool leak, passwd;  // published
  };
  const std::vector<Case> cases = {
      {"the start text's folder", {}, false, false},
      {"and the outside folder", {{(root / "outside").string()}, false}, true, false},
      {"anything", {{}, true}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const qordoc::ExportResult site = Export(c.options);
    std::set<std::string> names;
    for (const auto& f : site.files) names.insert(f.name);
    EXPECT_TRUE(names.count("START.ZXT.html") && names.count("TEIL.ZXT.html"));
    EXPECT_EQ(Holds(site, "GEHEIM"), c.leak);
    EXPECT_EQ(Holds(site, "root:"), c.passwd);
    // No page, name or text, shows where the author keeps the files.
    EXPECT_FALSE(Holds(site, root.string()));
    EXPECT_FALSE(Holds(site, "/etc"));
    // Each file kept out is warned of once, by its real name, however it is reached;
    // the drive no folder stands for holds no file, which is an error.
    int leakWarned = 0, passwdWarned = 0, indexWarned = 0, missing = 0;
    for (const auto& d : site.diagnostics) {
      if (d.severity == qordoc::Severity::Error) {
        EXPECT_EQ(d.Text(), "START.ZXT:2:20: error: file not found: D:\\LEAK.ZXT");
        ++missing;
        continue;
      }
      leakWarned += d.message.find(outside) != std::string::npos;
      passwdWarned += d.message.find("/etc/passwd") != std::string::npos;
      indexWarned += d.message.find(fs::canonical(root / "outside" / "INDEX.QDA").string()) != std::string::npos;
    }
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(leakWarned, c.leak ? 0 : 1);
    EXPECT_EQ(passwdWarned, c.passwd ? 0 : 1);
    EXPECT_EQ(indexWarned, c.leak ? 0 : 1);
    if (!c.leak) {
      const std::string& start = site.files[0].bytes;
      EXPECT_NE(start.find("<span class=\"link inert\" title=\"not exported, outside the document's folders: "
                           "../OUTSIDE/LEAK.ZXT\">Leck</span>"),
                std::string::npos)
          << start;
    }
  }
}

TEST_F(ExportOnHostTest, TheCommandLineNamesTheFoldersAndLiftsTheRule) {
  const std::string site = (root / "site").string(), start = (root / "doc" / "START.ZXT").string();
  const auto published = [&](const char* name) { return fs::exists(root / "site" / name); };
  // Without --drive the link to D: leads to no file: an error, with the site written all the same.
  EXPECT_EQ(Command({"--html", site, start}), 1);
  EXPECT_TRUE(published("TEIL.ZXT.html"));
  EXPECT_FALSE(published("extern_LEAK.ZXT.html"));
  EXPECT_FALSE(published("D_LEAK.ZXT.html"));
  fs::remove_all(root / "site");
  EXPECT_EQ(Command({"--html", site, "--drive=D:" + (root / "outside").string(), start}), 0);
  EXPECT_TRUE(published("extern_LEAK.ZXT.html"));  // reached as D:, ..\ and as a link alike
  EXPECT_FALSE(published("extern_passwd.html"));
  fs::remove_all(root / "site");
  qor::ResetDriveRoots();
  EXPECT_EQ(Command({"--html", site, "-C", (root / "outside").string(), start}), 1);
  EXPECT_TRUE(published("LEAK.ZXT.html"));  // the viewer would start there
  fs::remove_all(root / "site");
  EXPECT_EQ(Command({"--allow-outside", "--html", site, start}), 1);
  EXPECT_TRUE(published("extern_passwd.html"));
  for (const auto& e : fs::directory_iterator(root / "site"))
    EXPECT_EQ(e.path().filename().string().find(root.filename().string()), std::string::npos) << e.path();
}

TEST_F(ExportOnHostTest, WritingTheSiteNeverFollowsALinkInItsFolder) {
  const fs::path site = root / "site";
  fs::create_directories(site);
  fs::create_directories(root / "ordner");
  ASSERT_TRUE(qordoc::WriteHostFile((root / "opfer.txt").string(), "unberuehrt"));
  ASSERT_TRUE(qordoc::WriteHostFile((root / "hart.txt").string(), "unberuehrt"));
  fs::create_symlink("../opfer.txt", site / "index.html");
  fs::create_symlink("../ordner", site / "qor.css");
  fs::create_symlink("../fehlt.txt", site / "TEIL.ZXT.html");
  fs::create_hard_link(root / "hart.txt", site / "START.ZXT.html");
  EXPECT_EQ(Command({"--html", site.string(), (root / "doc" / "START.ZXT").string()}), 1);  // the link to D: is missing
  Bytes bytes;
  ASSERT_TRUE(qordoc::ReadHostFile((root / "opfer.txt").string(), bytes));
  EXPECT_EQ(bytes, "unberuehrt");
  ASSERT_TRUE(qordoc::ReadHostFile((root / "hart.txt").string(), bytes));
  EXPECT_EQ(bytes, "unberuehrt") << "a page is replaced whole, not written into";
  EXPECT_TRUE(fs::is_empty(root / "ordner"));
  EXPECT_FALSE(fs::exists(root / "fehlt.txt"));
  for (const char* name : {"index.html", "qor.css", "TEIL.ZXT.html", "START.ZXT.html"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(site / name))) << name;
  }
  for (const auto& e : fs::directory_iterator(site))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  // A directory under a page's name is not replaced: the command says so.
  fs::remove(site / "qor.css");
  fs::create_directories(site / "qor.css" / "inhalt");
  EXPECT_EQ(Command({"--html", site.string(), (root / "doc" / "START.ZXT").string()}), 2);
  EXPECT_TRUE(fs::is_directory(site / "qor.css" / "inhalt"));
}

// A text whose name is as long as a name may be: its page gets a name
// that fits, and writing it does not stumble over a temporary name.
TEST_F(ExportOnHostTest, AStartTextWithTheLongestNameIsExported) {
  const std::string name = std::string(251, 'L') + ".ZXT";
  ASSERT_TRUE(qordoc::WriteHostFile((root / "doc" / name).string(), "Lang\r\n"));
  const fs::path site = root / "site";
  EXPECT_EQ(Command({"--html", site.string(), (root / "doc" / name).string()}), 0);
  int pages = 0;
  for (const auto& e : fs::directory_iterator(site)) {
    const std::string page = e.path().filename().string();
    EXPECT_LE(page.size(), 255u);
    if (page.rfind("LLLL", 0) == 0) {
      ++pages;
      Bytes bytes;
      ASSERT_TRUE(qordoc::ReadHostFile(e.path().string(), bytes));
      EXPECT_NE(bytes.find("Lang"), std::string::npos);
    }
  }
  EXPECT_EQ(pages, 1);
}

}  // namespace
