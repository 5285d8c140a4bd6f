// DOS names on the host: resolution, masks, the first match of a mask, and
// the end-of-file rules of reading.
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
  MemoryFileSystem files;
  void SetUp() override {
    ResetDriveRoots();
    InstallMachine(nullptr, &files);
    files.AddFile("/d/Abc.txt", "first");
    files.AddFile("/d/ABC.TXT", "exact");
    files.AddFile("/d/Gr\xC3\xB6\xC3\x9F" "e.txt", "umlaut");  // Größe.txt in UTF-8
    files.AddFile("/media/stick/ZIEL.TXT", "d");
    files.AddDirectory("/work");
    files.ChangeDirectory("/work");
  }
  void TearDown() override {
    InstallMachine(nullptr, nullptr);
    ResetDriveRoots();
  }
};

TEST_F(FileServiceTest, ResolvesDosNamesOnTheHost) {
  SetDriveRoot('D', "/media/stick");
  struct Case {
    const char* dosName;
    bool found;
    const char* host;
  } cases[] = {
      {"\\d\\ABC.TXT", true, "/d/ABC.TXT"},        // an exact match wins
      {"\\D\\abc.TXT", true, "/d/Abc.txt"},        // else the first that differs in case
      {"C:\\d\\abc.txt", true, "/d/Abc.txt"},      // C: is the host's root
      {"/d/./../d/ABC.TXT", true, "/d/ABC.TXT"},   // ./' too, '.' and '..' as on DOS
      {"\\d\\GR\x99\xE1" "E.TXT", true, "/d/Gr\xC3\xB6\xC3\x9F" "e.txt"},  // GRÖßE.TXT in code page 437
      {"D:ZIEL.TXT", true, "/media/stick/ZIEL.TXT"},  // a drive without a separator: its root
      {"d:\\ziel.txt", true, "/media/stick/ZIEL.TXT"},
      {"\\d\\fehlt\\abc.txt", false, "/d/fehlt/abc.txt"},  // the path to create it under
      {"neu.txt", false, "/work/neu.txt"},
      {"E:\\x", false, ""},  // an absent drive gives no path at all
  };
  for (const Case& c : cases) {
    std::string host = "unchanged";
    EXPECT_EQ(ResolveDosName(c.dosName, host), c.found) << c.dosName;
    EXPECT_EQ(host, c.host) << c.dosName;
  }
  EXPECT_TRUE(FileExists("\\d\\abc.txt"));
  EXPECT_FALSE(FileExists("\\d")) << "a directory is no file";
  EXPECT_FALSE(FileExists(""));
}

TEST_F(FileServiceTest, MasksMatchAsDosComparesNames) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  } cases[] = {
      {"QOR.ZXT", "*.ZXT", true},  {"qor.zxt", "*.ZXT", true},   {"QOR.ZXTX", "*.ZXT", false},
      {"QOR.TXT", "*.?XT", true},  {"QOR.ZX", "*.?XT", false},   {"A.B", "?.?", true},
      {"AB.B", "?.?", false},      {"ABXC", "A*C", true},        {"ABC", "A*C*", true},
      {"", "*", true},             {"X", "", false},             {"AXBXC", "*X*X*", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}

TEST_F(FileServiceTest, FindFirstFileSkipsDirectoriesAndReportsNone) {
  files.AddDirectory("/work/ORDNER.ZXT");
  files.AddFile("/work/nur.txt", "x");
  std::string name = "unchanged";
  EXPECT_FALSE(FindFirstFile("*.ZXT", name)) << "a directory never matches";
  EXPECT_EQ(name, "unchanged");
  files.AddFile("/work/Text.zxt", "x");
  EXPECT_TRUE(FindFirstFile("*.ZXT", name));
  EXPECT_EQ(name, "Text.zxt");
}

TEST_F(FileServiceTest, ReadingFollowsTheEndOfFileRulesOfDos) {
  files.AddFile("/work/ENDE.TXT", std::string("AB\x1A" "C", 4));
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
  EXPECT_FALSE(file.ReadByte(b));
  EXPECT_EQ(b, 0x1A);
  EXPECT_TRUE(file.Eof());
  EXPECT_FALSE(file.PeekByte(b));

  ASSERT_TRUE(file.Open("ENDE.TXT", 3));
  uint8_t block[8] = {};
  EXPECT_EQ(file.ReadBlock(block, 2), 2u);
  EXPECT_FALSE(file.Eof()) << "a full block clears the end";
  EXPECT_EQ(file.ReadBlock(block, 8), 2u);
  EXPECT_EQ(block[0], 0x1A) << "a block read passes 0x1A on";
  EXPECT_TRUE(file.Eof()) << "a short block sets the end";
  EXPECT_EQ(file.ReadBlock(block, 0), 0u);
  EXPECT_FALSE(file.Eof()) << "an empty request is never short";
}

TEST_F(FileServiceTest, WritingAWholeFileFailsWithoutADirectoryOrDrive) {
  EXPECT_FALSE(WriteWholeFile("\\fehlt\\QOR.COL", {1, 2}));
  EXPECT_FALSE(WriteWholeFile("E:\\QOR.COL", {1, 2}));
  std::string bytes;
  EXPECT_FALSE(files.Contents("/fehlt/QOR.COL", bytes));
  ASSERT_TRUE(WriteWholeFile("QOR.COL", {'o', 'k'}));
  ASSERT_TRUE(files.Contents("/work/QOR.COL", bytes));
  EXPECT_EQ(bytes, "ok");
}

}  // namespace
}  // namespace qor
