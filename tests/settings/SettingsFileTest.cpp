// The settings file QOR.SET: what is rejected leaves every setting as it was.
#include <gtest/gtest.h>

#include <string>

#include "platform/Machine.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "support/MemoryFileSystem.h"

namespace qor {
namespace {

class SettingsFileTest : public ::testing::Test {
 protected:
  MemoryFileSystem files;
  void SetUp() override {
    ResetSettings();
    InstallMachine(nullptr, &files);
  }
  void TearDown() override {
    InstallMachine(nullptr, nullptr);
    ResetSettings();
  }
};

TEST_F(SettingsFileTest, RejectedFilesChangeNothing) {
  const std::string title(51, 'T');
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"magic only", "Q"},
      {"wrong magic", "q\x02TFTT" + title},
      {"wrong version", "Q\x01TFTT" + title},
      {"a later version", "Q\x03TFTT" + title},
  };
  for (const auto& c : cases) {
    ResetSettings();
    files.AddFile("/QOR.SET", c.bytes);
    EXPECT_FALSE(LoadSettingsFile(kSettingsFileName)) << c.what;
    const Settings defaults;
    EXPECT_EQ(TheSettings().leftHandedMouse, defaults.leftHandedMouse) << c.what;
    EXPECT_EQ(TheSettings().mouseBarUnlabelled, defaults.mouseBarUnlabelled) << c.what;
    EXPECT_EQ(TheSettings().menuBarShown, defaults.menuBarShown) << c.what;
    EXPECT_EQ(TheSettings().cursorKeysSelectLinks, defaults.cursorKeysSelectLinks) << c.what;
    EXPECT_EQ(TheSettings().TitleText(), "") << c.what;
  }
  files.Remove("/QOR.SET");
  EXPECT_FALSE(LoadSettingsFile(kSettingsFileName)) << "an absent file";
}

TEST_F(SettingsFileTest, AcceptedFileSetsEveryFlagAndTheTitle) {
  std::string title = "Mein Titel";
  title.resize(51, '\0');
  files.AddFile("/QOR.SET", "Q\x02TFFT" + title);
  ASSERT_TRUE(LoadSettingsFile(kSettingsFileName));
  EXPECT_TRUE(TheSettings().leftHandedMouse);
  EXPECT_FALSE(TheSettings().mouseBarUnlabelled);
  EXPECT_FALSE(TheSettings().menuBarShown);
  EXPECT_TRUE(TheSettings().cursorKeysSelectLinks);
  EXPECT_EQ(TheSettings().TitleText(), "Mein Titel");
  // Only 'T' is true; anything else reads as false.
  files.AddFile("/QOR.SET", "Q\x02tXF\x01" + title);
  ASSERT_TRUE(LoadSettingsFile(kSettingsFileName));
  EXPECT_FALSE(TheSettings().leftHandedMouse);
  EXPECT_FALSE(TheSettings().cursorKeysSelectLinks);
}

}  // namespace
}  // namespace qor
