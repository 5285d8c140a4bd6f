// Replacing a file on the host: all or nothing, and no temporary file left
// behind when it fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/HostFileSystem.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

class AtomicWriteTest : public ::testing::Test {
 protected:
  fs::path dir;
  HostFileSystem host;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qor_hostfs_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
  }
};

TEST_F(AtomicWriteTest, WriteAtomicReplacesTheWholeFile) {
  const std::string path = (dir / "QOR.SET").string();
  std::ofstream(path) << "old contents that are longer";
  ASSERT_TRUE(host.WriteAtomic(path, {'n', 'e', 'w'}));
  std::string read;
  std::getline(std::ifstream(path), read);
  EXPECT_EQ(read, "new");
  EXPECT_EQ(Names(), std::vector<std::string>{"QOR.SET"});
}

TEST_F(AtomicWriteTest, AFailedWriteLeavesWhatWasThere) {
  // The parent is a file: nothing can be created beneath it.
  std::ofstream((dir / "datei").string()) << "x";
  EXPECT_FALSE(host.WriteAtomic((dir / "datei" / "QOR.COL").string(), {1}));
  // The target is a directory that holds something: the rename fails.
  fs::create_directory(dir / "QOR.COL");
  std::ofstream((dir / "QOR.COL" / "inhalt").string()) << "y";
  EXPECT_FALSE(host.WriteAtomic((dir / "QOR.COL").string(), {1, 2, 3}));
  EXPECT_TRUE(fs::is_directory(dir / "QOR.COL"));
  std::vector<std::string> names = Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"QOR.COL", "datei"})) << "no temporary file is left";
}

}  // namespace
}  // namespace qor
