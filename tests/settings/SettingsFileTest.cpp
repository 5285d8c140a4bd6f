// The settings file QOR.SET: which bytes make which flag, and what a file
// that ends early, or is rejected, leaves of the defaults.
#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "settings/Settings.h"
#include "support/ProgramHarness.h"

#include "platform/Machine.h"
#include "support/MemoryFileSystem.h"

namespace qor::test {
namespace {

// The members stand in the order of the flag bytes behind the two header bytes, so an expected
// value can be read straight off the file: TFTT is {true, false, true, true}.
struct Flags {
  bool leftHandedMouse, mouseBarUnlabelled, menuBarShown, cursorKeysSelectLinks;
  bool operator==(const Flags&) const = default;
};
// GoogleTest prints a mismatch through this operator, as four digits in file order: {true, false,
// true, true} appears as 1011.
std::ostream& operator<<(std::ostream& out, const Flags& f) {
  return out << f.leftHandedMouse << f.mouseBarUnlabelled << f.menuBarShown << f.cursorKeysSelectLinks;
}

Flags Read() {
  const Settings& s = TheSettings();
  return {s.leftHandedMouse, s.mouseBarUnlabelled, s.menuBarShown, s.cursorKeysSelectLinks};
}

// What ResetSettings() must leave. Two of the four are true, so a loader that cleared the flags
// before checking the header would be caught by the rejected cases.
constexpr Flags kDefaults{false, true, true, false};

TEST(SettingsFileTest, FlagsAndTitleAsTheFileHoldsThem) {
  struct Case {
    const char* what;
    std::string bytes;
    bool accepted;
    Flags flags;
    std::string title;  // what the title field then holds
  };
  // 5 letters and 46 zeros fill the 51 bytes of the title field, which makes a complete file 2 + 4
  // + 51 = 57 bytes long. The zeros matter: without them "Titel" laid over "Vorgabe" would read
  // "Titelbe".
  const std::string fullTitle = "Titel" + std::string(46, '\0');
  // The literals are broken after the version byte because a hex escape takes in all hex digits
  // that follow it. Written in one piece, "\x02FTTF" would begin with the single character 0x2F
  // instead of the version and the flag 'F'.
  const std::vector<Case> cases = {
      {"complete",
       "Q\x02"
       "TFTT" +
           fullTitle,
       true,
       {true, false, true, true},
       "Titel"},
      {"only 'T' is true",
       "Q\x02"
       "tYF\x01" +
           fullTitle,
       true,
       {false, false, false, false},
       "Titel"},
      // A file that ends early: the flags beyond its end read as false.
      {"header only", "Q\x02", true, {false, false, false, false}, "Vorgabe"},
      {"one flag",
       "Q\x02"
       "T",
       true,
       {true, false, false, false},
       "Vorgabe"},
      {"three flags",
       "Q\x02"
       "TTT",
       true,
       {true, true, true, false},
       "Vorgabe"},
      // Title bytes beyond its end keep what was there.
      {"part of the title",
       "Q\x02"
       "FTTF"
       "Neu",
       true,
       {false, true, true, false},
       "Neugabe"},
      {"wrong magic",
       "q\x02"
       "TFTT" +
           fullTitle,
       false, kDefaults, "Vorgabe"},
      {"wrong version",
       "Q\x01"
       "TFTT" +
           fullTitle,
       false, kDefaults, "Vorgabe"},
      {"magic only", "Q", false, kDefaults, "Vorgabe"},
      {"empty", "", false, kDefaults, "Vorgabe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramHarness machine;
    ResetSettings();
    // A title other than the default shows which bytes a load has written: "Neu" over "Vorgabe"
    // gives "Neugabe". It has to come after ResetSettings(), which empties the title.
    SetTitle("Vorgabe");
    machine.files.AddFile("/QOR.SET", c.bytes);
    EXPECT_EQ(LoadSettingsFile(kSettingsFileName), c.accepted);
    EXPECT_EQ(Read(), c.flags);
    EXPECT_EQ(std::string(TheSettings().TitleText()), c.title);
  }
}

TEST(SettingsFileTest, AMissingFileChangesNothing) {
  ProgramHarness machine;
  ResetSettings();
  EXPECT_FALSE(LoadSettingsFile(kSettingsFileName));
  EXPECT_EQ(Read(), kDefaults);
}

// Runs the loader on a bare file system without the full harness. The settings are global, so they
// are reset on both sides of each test.
class SettingsFileRejectionTest : public ::testing::Test {
 protected:
  MemoryFileSystem files;
  void SetUp() override {
    ResetSettings();
    InstallMachine(nullptr, &files);
  }
  void TearDown() override {
    // The machine holds a pointer to the member `files`, so it is taken away here, before the
    // fixture and that member are destroyed.
    InstallMachine(nullptr, nullptr);
    ResetSettings();
  }
};

TEST_F(SettingsFileRejectionTest, RejectedFilesChangeNothing) {
  // If one of these files were taken by mistake, the title would become a row of T's and three
  // flags would change. menuBarShown would not give it away, since its byte 'T' equals its
  // default.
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
    // A freshly built Settings supplies the expected values, so this test follows the struct if a
    // default changes, while kDefaults has to be edited by hand.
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

TEST_F(SettingsFileRejectionTest, AcceptedFileSetsEveryFlagAndTheTitle) {
  std::string title = "Mein Titel";
  title.resize(51, '\0');
  // TFFT is the opposite of the default in all four places, so a flag that the loader failed to
  // set would be noticed.
  files.AddFile("/QOR.SET", "Q\x02TFFT" + title);
  ASSERT_TRUE(LoadSettingsFile(kSettingsFileName));
  EXPECT_TRUE(TheSettings().leftHandedMouse);
  EXPECT_FALSE(TheSettings().mouseBarUnlabelled);
  EXPECT_FALSE(TheSettings().menuBarShown);
  EXPECT_TRUE(TheSettings().cursorKeysSelectLinks);
  EXPECT_EQ(TheSettings().TitleText(), "Mein Titel");
  // Only 'T' is true; anything else reads as false.
  files.AddFile("/QOR.SET", "Q\x02tXF\x01" + title);
  // There is no reset in between: both flags checked below are still true from the first load, so
  // 't' and 0x01 must actively clear them.
  ASSERT_TRUE(LoadSettingsFile(kSettingsFileName));
  EXPECT_FALSE(TheSettings().leftHandedMouse);
  EXPECT_FALSE(TheSettings().cursorKeysSelectLinks);
}

}  // namespace
}  // namespace qor::test
