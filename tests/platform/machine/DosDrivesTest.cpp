// Drives on the host: which one the current directory lies on, the
// directory DOS would report for it, and which drives can be read.
#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "platform/Machine.h"
#include "platform/machine/DosDrives.h"
#include "platform/machine/FileService.h"
#include "support/MemoryFileSystem.h"

namespace qor {
namespace {

// Checks how DOS drive numbers map onto host directories. SetDriveRoot gives a letter its host
// directory, ChangeDirectory moves within an in-memory file system, and the drive functions are
// then asked what DOS would see. The installed file system and the drive roots outlive a fixture,
// so they are reset on both sides of a test. Drive numbers count from 1 for A:, which makes C: 3,
// and 0 stands for no drive.
class DosDrivesTest : public ::testing::Test {
 protected:
  DosDrivesTest() {
    ResetDriveRoots();
    InstallMachine(nullptr, &files);
    files.AddDirectory("/DOCS/OLD");
    files.AddDirectory("/daten/tief");
    files.AddDirectory("/dat");
    files.AddFile("/eine.datei", "x");
  }
  ~DosDrivesTest() override {
    ResetDriveRoots();
    InstallMachine(nullptr, nullptr);
  }
  MemoryFileSystem files;
};

TEST_F(DosDrivesTest, CurrentDriveAndDirectory) {
  struct Case {
    const char* what;
    std::vector<std::pair<char, std::string>> roots;  // besides C: = "/"
    std::string cwd;
    int drive;
    std::string directory;  // of that drive
  };
  const std::vector<Case> cases = {
      {"the root of C:", {}, "/", 3, "\\"},
      {"below the root", {}, "/DOCS/OLD", 3, "\\DOCS\\OLD"},
      {"the deepest drive wins", {{'D', "/daten"}}, "/daten/tief", 4, "\\tief"},
      {"a drive's own root", {{'D', "/daten"}}, "/daten", 4, "\\"},
      {"a name that only begins like a root", {{'D', "/dat"}}, "/daten", 3, "\\daten"},
      {"on no drive", {{'C', ""}, {'D', "/dat"}}, "/daten", 0, "\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Takes back the roots of the case before, so that C: is "/" again unless the case says
    // otherwise.
    ResetDriveRoots();
    for (const auto& [letter, root] : c.roots) SetDriveRoot(letter, root);
    ASSERT_TRUE(files.ChangeDirectory(c.cwd));
    EXPECT_EQ(CurrentDrive(), c.drive);
    if (c.drive) {
      EXPECT_EQ(DriveCurrentDirectory(c.drive), c.directory);
    }
  }
}

TEST_F(DosDrivesTest, OtherDrivesReportTheirRoot) {
  SetDriveRoot('D', "/daten");
  ASSERT_TRUE(files.ChangeDirectory("/daten/tief"));
  // The current directory also lies below the root of C:, but it belongs to D: alone, so C:
  // reports its own root.
  EXPECT_EQ(DriveCurrentDirectory(3), "\\");
  EXPECT_EQ(DriveCurrentDirectory(5), "\\") << "an absent drive";
}

TEST_F(DosDrivesTest, ValidAndReadableDrives) {
  SetDriveRoot('A', "/diskette");    // no disk: the directory is missing
  SetDriveRoot('E', "/eine.datei");  // not a directory
  SetDriveRoot('D', "/daten");
  // A root makes a drive valid even when it cannot be read, as with A: (1) and E: (5). Number 27
  // lies past Z:.
  const struct {
    int drive;
    bool valid, readable;
  } cases[] = {
      {0, false, false}, {1, true, false}, {2, false, false},  {3, true, true},
      {4, true, true},   {5, true, false}, {26, false, false}, {27, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DriveIsValid(c.drive), c.valid) << "drive " << c.drive;
    EXPECT_EQ(DriveRootReadable(c.drive), c.readable) << "drive " << c.drive;
  }
}

}  // namespace
}  // namespace qor
