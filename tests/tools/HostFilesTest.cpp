// DOS names of documents resolved on the host as the viewer resolves them.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "DocumentCheck.h"
#include "DocumentFiles.h"
#include "platform/machine/FileService.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using qordoc::Bytes;

// Each test starts with a fresh directory of real files in mixed or lower case, so the DOS
// spellings used below have to be matched to them.
class HostFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart. Tests of one process share
    // the path, so leftovers go before it is filled.
    dir = fs::temp_directory_path() / ("qordoc_host_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Sub");
    ASSERT_TRUE(qordoc::WriteHostFile((dir / "Sub" / "Datei.zxt").string(), "text\r\n"));
    ASSERT_TRUE(qordoc::WriteHostFile((dir / "run.sh").string(), "#!/bin/sh\n"));
    ASSERT_TRUE(qordoc::WriteHostFile((dir / "plain.sh").string(), "#!/bin/sh\n"));
    ASSERT_TRUE(qordoc::WriteHostFile((dir / "job.bat").string(), "echo\r\n"));
    // The modes replace those the files were created with, so the two scripts differ in the
    // execute bit whatever the umask.
    fs::permissions(dir / "run.sh", fs::perms::owner_all);
    fs::permissions(dir / "plain.sh", fs::perms::owner_read | fs::perms::owner_write);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(HostFilesTest, NamesResolveComponentByComponentWithoutRegardToCase) {
  qordoc::DocumentFiles files(dir.string(), true);
  // FileExists and ReadDocumentFile take no file set, so names reach dir through 'use'. Being
  // declared later, it is destroyed before the set it refers to.
  qordoc::FilesInUse use(files);
  struct Case {
    std::string name;
    bool exists;
  };
  const Case cases[] = {
      {"SUB\\DATEI.ZXT", true},
      {"sub/datei.zxt", true},
      {".\\Sub\\Datei.zxt", true},
      {"SUB\\FEHLT.ZXT", false},
      {"SUB", false},                 // a directory is no file
      {"D:\\SUB\\DATEI.ZXT", false},  // only drive C: exists
      {"C:" + (dir / "sub" / "DATEI.ZXT").string(), true},
      {(dir / "SUB" / "datei.ZXT").string(), true},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(qor::FileExists(c.name), c.exists) << c.name;
  Bytes bytes;
  ASSERT_TRUE(qordoc::ReadDocumentFile("sub\\DATEI.ZXT", bytes));
  EXPECT_EQ(bytes, "text\r\n");
  // Drives are mapped as for the viewer's --drive.
  qor::SetDriveRoot('D', dir.string());
  EXPECT_TRUE(qor::FileExists("D:\\SUB\\DATEI.ZXT"));
  // Without a backslash after the colon the name still resolves from the drive's root here.
  EXPECT_TRUE(qor::FileExists("d:sub\\datei.zxt"));
  // The EXPECTs above do not leave the test, so D: is unmapped even when one of them fails.
  qor::ResetDriveRoots();
  EXPECT_FALSE(qor::FileExists("D:\\SUB\\DATEI.ZXT"));
}

TEST_F(HostFilesTest, ProgramsMustBeExecutableUnlessBatchFiles) {
  qordoc::DocumentFiles files(dir.string(), true);
  qordoc::FilesInUse use(files);
  EXPECT_TRUE(qordoc::ProgramRunnable(files, "RUN.SH"));
  EXPECT_FALSE(qordoc::ProgramRunnable(files, "PLAIN.SH"));
  EXPECT_TRUE(qordoc::ProgramRunnable(files, "JOB.BAT"));
  EXPECT_FALSE(qordoc::ProgramRunnable(files, "WEG.SH"));
  ASSERT_TRUE(qordoc::WriteHostFile((dir / "A.ZXT").string(), "[x](!PLAIN.SH eins)\r\n"));
  // One group for the one text line: flags 0, then 'H', link flags 5, an empty label, the target's
  // length 0x0D (8 + 1 + 4 characters), column 0, extent 0 and CR. The s suffix keeps the NULs,
  // which would otherwise end the literal.
  ASSERT_TRUE(qordoc::WriteHostFile((dir / "A.QDA").string(),
                                    "QORDOC Hypertext   1.20\r\n\0\0H\x05\0\0\x0DPLAIN.SH eins\0\0\r"s));
  const auto found = qordoc::CheckDocument(files, "a.zxt");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found[0].message.find("PLAIN.SH is not executable"), std::string::npos) << found[0].Text();
}

TEST_F(HostFilesTest, WritingReplacesTheWholeFileAndLeavesNoTemporary) {
  const std::string path = (dir / "out.qda").string();
  ASSERT_TRUE(qordoc::WriteHostFile(path, "alt"));
  // Both contents are three bytes long; appending instead of replacing would read back as
  // "altneu".
  ASSERT_TRUE(qordoc::WriteHostFile(path, "neu"));
  Bytes bytes;
  ASSERT_TRUE(qordoc::ReadHostFile(path, bytes));
  EXPECT_EQ(bytes, "neu");
  int entries = 0;
  // The iteration does not descend, so Sub counts once and a temporary left beside out.qda would
  // make six.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 5);  // Sub, run.sh, plain.sh, job.bat, out.qda
  EXPECT_FALSE(qordoc::WriteHostFile((dir / "no" / "such" / "dir").string(), "x"));
}

}  // namespace
