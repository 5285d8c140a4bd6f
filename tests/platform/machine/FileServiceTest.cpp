// The DOS file service on the host: the last component of a name, where a
// file a document names is found, directory order, and the error paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Machine.h"
#include "platform/machine/FileService.h"
#include "support/MemoryFileSystem.h"

namespace qor {
namespace {

// Follows a DOS name from its spelling to a file on the in-memory host: splitting it, seeking it
// beside another document, matching it against directory entries and masks, then reading or
// writing. Two fixtures install the same kind of file system; the second also fills it and makes
// /work the current directory. Both reset the drive roots before and after a test, because these
// and the installed machine are shared by the whole process. Names go in with either separator and
// in code page 437, while host paths come out with '/' and in UTF-8.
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

// The last component starts after the last '/', '\' or ':', so "C:TEXT.ZXT" gives 2 and the
// directory "C:". Dots in a directory do not count: "v1.2/HILFE" gives 5. After a trailing
// separator the start equals the length, 9 for "handbuch\", and the component is empty.
TEST(FileNameParts, TheLastComponent) {
  struct Case {
    const char* name;
    size_t start;
    const char* directory;
  };
  const std::vector<Case> cases = {
      {"TEXT.ZXT", 0, ""},      {"v1.2/HILFE", 5, "v1.2/"},      {"C:\\A.B\\TEXT.ZXT", 7, "C:\\A.B\\"},
      {"C:TEXT.ZXT", 2, "C:"},  {"handbuch\\", 9, "handbuch\\"}, {"", 0, ""},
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
  // The same name in both places shows which one is tried first.
  files.AddFile("/doc/BEIDE.ZXT", "");
  files.AddFile("/doc/handbuch/OBEN.ZXT", "");
  files.AddFile("/doc/handbuch/D1.ZXT", "");
  files.AddDirectory("/doc/handbuch/ORDNER");
  // D: is the holder's directory under a second name, so a holder given as "D:\HAUPT.ZXT" has to
  // lead to the same files.
  SetDriveRoot('D', "/doc/handbuch");
  ASSERT_TRUE(files.ChangeDirectory("/doc"));
  struct Case {
    const char* what;
    const char* name;
    const char* holder;
    bool found;
    const char* resolved;
  };
  // The resolved name is the holder's directory part followed by the name, both as they were
  // spelled: "handbuch/" and "kapitel.zxt" give "handbuch/kapitel.zxt", although the file is
  // KAPITEL.ZXT on the host. Separators may end up mixed, as in "handbuch/bilder/..\OBEN.ZXT".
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
      {"a name with a drive is not sought elsewhere", "C:KAPITEL.ZXT", "handbuch/HAUPT.ZXT", false, "C:KAPITEL.ZXT"},
      {"nor an absolute one", "\\KAPITEL.ZXT", "handbuch/HAUPT.ZXT", false, "\\KAPITEL.ZXT"},
      {"a directory is no file", "ORDNER", "handbuch/HAUPT.ZXT", false, "ORDNER"},
      {"found nowhere", "FEHLT.ZXT", "handbuch/HAUPT.ZXT", false, "FEHLT.ZXT"},
      {"an empty name", "", "handbuch/HAUPT.ZXT", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A value that no case expects shows that the result is written on failure too: it is then the
    // name as given, even an empty one.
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
  // Directories are listed among the files, not ahead of them or behind them.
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
  // The result is the bare name, without the directory part of the mask.
  ASSERT_TRUE(FindFirstFile("\\d\\*.ZXT", first));
  EXPECT_EQ(first, "A.ZXT");
  // Case is ignored on both sides, and a relative mask with '/' serves as well: Z*.zxt finds
  // zwei.zxt.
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
  // Neither host name equals the one asked for, so directory order decides. Both are KAPITEL.ZXT
  // in upper case, and the host's bytes break the tie: 'K' (0x4B) comes before 'k' (0x6B),
  // although that file was added second.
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

// The error paths: names that do not resolve, masks, no match, the ends of
// files, writes that cannot be made.
class DosNameTest : public ::testing::Test {
 protected:
  MemoryFileSystem files;
  void SetUp() override {
    ResetDriveRoots();
    InstallMachine(nullptr, &files);
    files.AddFile("/d/Abc.txt", "first");
    files.AddFile("/d/ABC.TXT", "exact");
    // The literal is split because 'e' is a hexadecimal digit and would otherwise be read as part
    // of the escape before it.
    files.AddFile(
        "/d/Gr\xC3\xB6\xC3\x9F"
        "e.txt",
        "umlaut");  // Größe.txt in UTF-8
    files.AddFile("/media/stick/ZIEL.TXT", "d");
    files.AddDirectory("/work");
    // Relative names resolve from here, so "neu.txt" becomes /work/neu.txt.
    files.ChangeDirectory("/work");
  }
  void TearDown() override {
    InstallMachine(nullptr, nullptr);
    ResetDriveRoots();
  }
};

TEST_F(DosNameTest, ResolvesDosNamesOnTheHost) {
  SetDriveRoot('D', "/media/stick");
  struct Case {
    const char* dosName;
    bool found;
    const char* host;
  } cases[] = {
      {"\\d\\ABC.TXT", true, "/d/ABC.TXT"},       // an exact match wins
      {"\\D\\abc.TXT", true, "/d/ABC.TXT"},       // else the first in directory order
      {"C:\\d\\Abc.txt", true, "/d/Abc.txt"},     // C: is the host's root
      {"/d/./../d/ABC.TXT", true, "/d/ABC.TXT"},  // ./' too, '.' and '..' as on DOS
      {"\\d\\GR\x99\xE1"
       "E.TXT",
       true,
       "/d/Gr\xC3\xB6\xC3\x9F"
       "e.txt"},                                      // GRÖßE.TXT in code page 437
      {"D:ZIEL.TXT", true, "/media/stick/ZIEL.TXT"},  // a drive without a separator: its root
      {"d:\\ziel.txt", true, "/media/stick/ZIEL.TXT"},
      {"\\d\\fehlt\\abc.txt", false, "/d/fehlt/abc.txt"},  // the path to create it under
      {"neu.txt", false, "/work/neu.txt"},
      {"E:\\x", false, ""},  // an absent drive gives no path at all
  };
  for (const Case& c : cases) {
    // The path is written in every case: with false it is where the file would be created, or
    // empty when the drive has no root. A caller can therefore tell a missing file from a missing
    // drive by the path.
    std::string host = "unchanged";
    EXPECT_EQ(ResolveDosName(c.dosName, host), c.found) << c.dosName;
    EXPECT_EQ(host, c.host) << c.dosName;
  }
  EXPECT_TRUE(FileExists("\\d\\abc.txt"));
  EXPECT_FALSE(FileExists("\\d")) << "a directory is no file";
  EXPECT_FALSE(FileExists(""));
}

// The mask has to cover the whole name, so QOR.ZXTX fails *.ZXT. A '*' takes a run of any length,
// also none: in A*C* the first takes "B" and the second nothing. A '?' takes exactly one
// character, which is why .ZX fails .?XT.
TEST_F(DosNameTest, MasksMatchAsDosComparesNames) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  } cases[] = {
      {"QOR.ZXT", "*.ZXT", true},
      {"qor.zxt", "*.ZXT", true},
      {"QOR.ZXTX", "*.ZXT", false},
      {"QOR.TXT", "*.?XT", true},
      {"QOR.ZX", "*.?XT", false},
      {"A.B", "?.?", true},
      {"AB.B", "?.?", false},
      {"ABXC", "A*C", true},
      {"ABC", "A*C*", true},
      {"", "*", true},
      {"X", "", false},
      {"AXBXC", "*X*X*", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}

TEST_F(DosNameTest, FindFirstFileSkipsDirectoriesAndReportsNone) {
  files.AddDirectory("/work/ORDNER.ZXT");
  files.AddFile("/work/nur.txt", "x");
  std::string name = "unchanged";
  EXPECT_FALSE(FindFirstFile("*.ZXT", name)) << "a directory never matches";
  // Without a match the caller's string stays as it was, unlike the result of ResolveLinkedName.
  EXPECT_EQ(name, "unchanged");
  files.AddFile("/work/Text.zxt", "x");
  EXPECT_TRUE(FindFirstFile("*.ZXT", name));
  EXPECT_EQ(name, "Text.zxt");
}

TEST_F(DosNameTest, ReadingFollowsTheEndOfFileRulesOfDos) {
  // The literal is split so that 'C' is not read as a third digit of the escape. The length is
  // given as 4: 'A', 'B', 0x1A, 'C'.
  files.AddFile("/work/ENDE.TXT", std::string("AB\x1A"
                                              "C",
                                              4));
  InputFile file;
  EXPECT_FALSE(file.Open("FEHLT.TXT", 8));
  EXPECT_FALSE(file.IsOpen());
  ASSERT_TRUE(file.Open("ende.txt", 1));  // a one-byte buffer refills at every byte
  uint8_t b = 0;
  ASSERT_TRUE(file.PeekByte(b));
  EXPECT_EQ(b, 'A') << "peeking consumes nothing";
  ASSERT_TRUE(file.ReadByte(b));
  EXPECT_EQ(b, 'A');
  EXPECT_FALSE(file.Eof());
  ASSERT_TRUE(file.ReadByte(b));
  ASSERT_TRUE(file.ReadByte(b));
  EXPECT_EQ(b, 0x1A);
  EXPECT_TRUE(file.Eof()) << "a delivered 0x1A sets the end";
  ASSERT_TRUE(file.ReadByte(b));
  EXPECT_EQ(b, 'C');
  EXPECT_FALSE(file.Eof()) << "the next byte clears it again";
  // Past the last byte the read fails but still delivers 0x1A, so the value alone also says that
  // the file has ended.
  EXPECT_FALSE(file.ReadByte(b));
  EXPECT_EQ(b, 0x1A);
  EXPECT_TRUE(file.Eof());
  EXPECT_FALSE(file.PeekByte(b));

  // Opening again starts at the first byte. The buffer of 3 is smaller than the file of 4, so the
  // second block read has to go on past one buffer's worth.
  ASSERT_TRUE(file.Open("ENDE.TXT", 3));
  uint8_t block[8] = {};
  EXPECT_EQ(file.ReadBlock(block, 2), 2u);
  EXPECT_FALSE(file.Eof()) << "a full block clears the end";
  // Eight bytes are asked for and two are left, 0x1A and 'C'.
  EXPECT_EQ(file.ReadBlock(block, 8), 2u);
  EXPECT_EQ(block[0], 0x1A) << "a block read passes 0x1A on";
  EXPECT_TRUE(file.Eof()) << "a short block sets the end";
  EXPECT_EQ(file.ReadBlock(block, 0), 0u);
  EXPECT_FALSE(file.Eof()) << "an empty request is never short";
}

TEST_F(DosNameTest, WritingAWholeFileFailsWithoutADirectoryOrDrive) {
  EXPECT_FALSE(WriteWholeFile("\\fehlt\\QOR.COL", {1, 2}));
  EXPECT_FALSE(WriteWholeFile("E:\\QOR.COL", {1, 2}));
  std::string bytes;
  // The failed write has not made the missing directory or the file on its own.
  EXPECT_FALSE(files.Contents("/fehlt/QOR.COL", bytes));
  ASSERT_TRUE(WriteWholeFile("QOR.COL", {'o', 'k'}));
  ASSERT_TRUE(files.Contents("/work/QOR.COL", bytes));
  EXPECT_EQ(bytes, "ok");
}

}  // namespace
}  // namespace qor
