// The DOS file service on the host: the last component of a name, where a
// file a document names is found, and directory order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Machine.h"
#include "platform/machine/FileService.h"
#include "support/MemoryFileSystem.h"

namespace qor {
namespace {

class FileServiceTest : public ::testing::Test {
 protected:
  FileServiceTest() {
    ResetDriveRoots();
    InstallMachine(nullptr, &files);
  }
  ~FileServiceTest() override {
    ResetDriveRoots();
    InstallMachine(nullptr, nullptr);
  }
  MemoryFileSystem files;
};

TEST(FileNameParts, TheLastComponent) {
  struct Case {
    const char* name;
    size_t start;
    const char* directory;
  };
  const std::vector<Case> cases = {
      {"TEXT.ZXT", 0, ""},         {"v1.2/HILFE", 5, "v1.2/"},    {"C:\\A.B\\TEXT.ZXT", 7, "C:\\A.B\\"},
      {"C:TEXT.ZXT", 2, "C:"},     {"handbuch\\", 9, "handbuch\\"}, {"", 0, ""},
      {"a/b\\c.d", 4, "a/b\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LastComponentStart(c.name), c.start) << c.name;
    EXPECT_EQ(DirectoryPartOf(c.name), c.directory) << c.name;
  }
}

TEST_F(FileServiceTest, ALinkedNameIsSoughtInTheCurrentDirectoryThenBesideItsHolder) {
  files.AddFile("/doc/handbuch/KAPITEL.ZXT", "");
  files.AddFile("/doc/handbuch/bilder/plan.gif", "");
  files.AddFile("/doc/handbuch/BEIDE.ZXT", "");
  files.AddFile("/doc/BEIDE.ZXT", "");
  files.AddFile("/doc/handbuch/OBEN.ZXT", "");
  files.AddFile("/doc/handbuch/D1.ZXT", "");
  files.AddDirectory("/doc/handbuch/ORDNER");
  SetDriveRoot('D', "/doc/handbuch");
  ASSERT_TRUE(files.ChangeDirectory("/doc"));
  struct Case {
    const char* what;
    const char* name;
    const char* holder;
    bool found;
    const char* resolved;
  };
  const std::vector<Case> cases = {
      {"beside the holder, any case", "kapitel.zxt", "handbuch/HAUPT.ZXT", true, "handbuch/kapitel.zxt"},
      {"the current directory first", "BEIDE.ZXT", "handbuch/HAUPT.ZXT", true, "BEIDE.ZXT"},
      {"a subdirectory beside the holder", "BILDER\\PLAN.GIF", "handbuch\\HAUPT.ZXT", true,
       "handbuch\\BILDER\\PLAN.GIF"},
      {"up from the holder's directory", "..\\OBEN.ZXT", "handbuch/bilder/PLAN.GIF", true,
       "handbuch/bilder/..\\OBEN.ZXT"},
      {"an absolute holder", "KAPITEL.ZXT", "\\doc\\handbuch\\HAUPT.ZXT", true, "\\doc\\handbuch\\KAPITEL.ZXT"},
      {"a holder on a drive", "D1.ZXT", "D:\\HAUPT.ZXT", true, "D:\\D1.ZXT"},
      {"a holder in the current directory", "KAPITEL.ZXT", "HAUPT.ZXT", false, "KAPITEL.ZXT"},
      {"a name with a drive is not sought elsewhere", "C:KAPITEL.ZXT", "handbuch/HAUPT.ZXT", false,
       "C:KAPITEL.ZXT"},
      {"nor an absolute one", "\\KAPITEL.ZXT", "handbuch/HAUPT.ZXT", false, "\\KAPITEL.ZXT"},
      {"a directory is no file", "ORDNER", "handbuch/HAUPT.ZXT", false, "ORDNER"},
      {"found nowhere", "FEHLT.ZXT", "handbuch/HAUPT.ZXT", false, "FEHLT.ZXT"},
      {"an empty name", "", "handbuch/HAUPT.ZXT", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string resolved = "vorher";
    EXPECT_EQ(ResolveLinkedName(c.name, c.holder, resolved), c.found);
    EXPECT_EQ(resolved, c.resolved);
    if (c.found) {
      EXPECT_TRUE(FileExists(resolved)) << "the resolved name opens the file from the current directory";
    }
  }
}

TEST_F(FileServiceTest, DirectoryOrderIsThatOfTheUpperCasedNames) {
  // Made in an order that is neither: the host's order is that of making.
  for (const char* name : {"/d/zwei.zxt", "/d/B.ZXT", "/d/a.zxt", "/d/\xC3\xA4rger.zxt", "/d/A.ZXT", "/d/c.txt"})
    files.AddFile(name, "");
  files.AddDirectory("/d/Alpha");
  std::vector<DirEntry> entries;
  ASSERT_TRUE(ListDosDirectory("\\d", entries));
  std::vector<std::string> names;
  for (const DirEntry& e : entries) names.push_back(e.name);
  // Upper-cased: A.ZXT twice (the host's own bytes decide), ALPHA, B.ZXT,
  // C.TXT, ZWEI.ZXT, and Ä (0x8E) after the ASCII letters.
  const std::vector<std::string> expected = {"A.ZXT", "a.zxt", "Alpha", "B.ZXT", "c.txt", "zwei.zxt", "\x84rger.zxt"};
  EXPECT_EQ(names, expected);

  std::string first;
  ASSERT_TRUE(FindFirstFile("\\d\\*.ZXT", first));
  EXPECT_EQ(first, "A.ZXT");
  ASSERT_TRUE(FindFirstFile("d/Z*.zxt", first));
  EXPECT_EQ(first, "zwei.zxt");
  EXPECT_FALSE(FindFirstFile("fehlt/*.ZXT", first));
  ASSERT_TRUE(files.ChangeDirectory("/d"));
  ASSERT_TRUE(FindFirstFile("*.TXT", first));
  EXPECT_EQ(first, "c.txt");
}

TEST_F(FileServiceTest, OfNamesThatDifferInCaseOnlyTheFirstInDirectoryOrderIsOpened) {
  files.AddFile("/d/kapitel.zxt", "klein");
  files.AddFile("/d/Kapitel.zxt", "gross");
  std::string host;
  ASSERT_TRUE(ResolveDosName("\\D\\KAPITEL.ZXT", host));
  EXPECT_EQ(host, "/d/Kapitel.zxt");
  ASSERT_TRUE(ResolveDosName("\\D\\kapitel.zxt", host));
  EXPECT_EQ(host, "/d/kapitel.zxt") << "an exact match comes first";
}

TEST_F(FileServiceTest, TheFirstFileSkipsNamesWithoutACodePage437Form) {
  files.AddFile("/d/\xE6\x96\x87.zxt", "");  // a CJK letter: it could not be opened by its DOS name
  files.AddFile("/d/z.zxt", "");
  std::string first;
  ASSERT_TRUE(FindFirstFile("\\d\\*.ZXT", first));
  EXPECT_EQ(first, "z.zxt");
}

}  // namespace
}  // namespace qor
