// The rows around the text window, with and without the menu bar.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/Cp437.h"
#include "platform/TextScreen.h"
#include "platform/machine/WindowService.h"
#include "screen/MenuEngine.h"
#include "screen/ScreenLayout.h"
#include "settings/ColourScheme.h"
#include "settings/Settings.h"
#include "shell/PageViewerFixture.h"
#include "support/ProgramHarness.h"

namespace qor::test {
namespace {

// Builds the screen, reads its cells back and takes it down again. Titles and settings are set
// before BuildScreen, which opens the windows and leaves their handles in TheScreenLayout for
// TearDownScreen to close. Row 0 is the title line or the menu bar, row 1 the info line, rows 2
// and 23 the mouse bars, rows 3..22 the text and row 24 the status line. The tests at the end run
// the whole program instead, so that start-up and the settings file take part.
class ScreenLayoutTest : public ::testing::Test {
 protected:
  ProgramHarness machine;
  void SetUp() override {
    SetDefaultColours();
    SetStatusText("F1 : Hilfe");
  }
  static std::string Cells(int row, int from, int length) {
    std::string out;
    for (int c = from; c < from + length; ++c) out += static_cast<char>(CharAt(c, row));
    return out;
  }
};

TEST_F(ScreenLayoutTest, TitleAndStatusLinesWithoutMenuBar) {
  SetMenuBarShown(false);
  SetTitle("Handbuch");
  BuildScreen();
  // The banner is 28 bytes long once the line character has become a single CP437 byte, so the
  // title starts at column 28.
  const std::string banner = Cp437(" QOR 1.41 - Quorvane      │ ").bytes;
  EXPECT_EQ(Cells(0, 0, 28), banner);
  EXPECT_EQ(Cells(0, 28, 8), "Handbuch");
  EXPECT_EQ(ScreenRow(24), " F1 : Hilfe");
  EXPECT_EQ(AttributeAt(0, 0), Colour(MenuColour).Attribute());
  EXPECT_EQ(AttributeAt(79, 24), Colour(MenuColour).Attribute());
  EXPECT_FALSE(TheMenuEngineState().menuBarActive);

  SetTitle("");
  DrawTitleLine();
  // ScreenRow leaves out blanks at the end of a row, so the last blank of the banner is not
  // expected.
  EXPECT_EQ(ScreenRow(0), banner.substr(0, 27)) << "the banner alone";
  TearDownScreen();
}

TEST_F(ScreenLayoutTest, TitleIsCutAtFiftyOneCharacters) {
  SetMenuBarShown(false);
  SetTitle(std::string(kTitleSize, 'T'));  // all 51 bytes, no terminator
  BuildScreen();
  // The title fills columns 28..78. The blank at column 79 shows that reading stopped after 51
  // bytes, although no terminator is there.
  EXPECT_EQ(Cells(0, 28, 52), std::string(51, 'T') + " ");
  TearDownScreen();
}

TEST_F(ScreenLayoutTest, MouseBars) {
  struct Case {
    bool unlabelled;
    int lineColumn, pageColumn;  // 0-based screen columns of the texts
    std::string upperLine, upperPage, lowerLine, lowerPage;
  };
  const Case cases[] = {
      {true, 18, 58, "Zeile", "Seite", "Zeile", "Seite"},
      {false, 10, 50, "Mausklick : Zeile auf", "Mausklick : Seite auf", "Mausklick : Zeile ab", "Mausklick : Seite ab"},
  };
  for (const auto& c : cases) {
    SetMouseBarUnlabelled(c.unlabelled);
    // Each case needs a build of its own, made after the setting is changed, and a tear-down
    // before the next one.
    BuildScreen();
    // The arrows stand three columns in from both ends of each half of the bar: 3 and 36 in
    // columns 0..39, 43 and 76 in columns 40..79.
    for (int column : {3, 36, 43, 76}) {
      EXPECT_EQ(CharAt(column, 2), 0x18) << "upper arrow at " << column;
      EXPECT_EQ(CharAt(column, 23), 0x19) << "lower arrow at " << column;
    }
    EXPECT_EQ(Cells(2, c.lineColumn, static_cast<int>(c.upperLine.size())), c.upperLine);
    EXPECT_EQ(Cells(2, c.pageColumn, static_cast<int>(c.upperPage.size())), c.upperPage);
    EXPECT_EQ(Cells(23, c.lineColumn, static_cast<int>(c.lowerLine.size())), c.lowerLine);
    EXPECT_EQ(Cells(23, c.pageColumn, static_cast<int>(c.lowerPage.size())), c.lowerPage);
    EXPECT_EQ(AttributeAt(0, 2), Colour(BarColour).Attribute());
    EXPECT_EQ(AttributeAt(79, 23), Colour(BarColour).Attribute());
    TearDownScreen();
  }
}

TEST_F(ScreenLayoutTest, RowsAndTheirColours) {
  BuildScreen();
  EXPECT_TRUE(TheMenuEngineState().menuBarActive);
  EXPECT_EQ(AttributeAt(40, 1), Colour(StatusColour).Attribute());
  EXPECT_EQ(AttributeAt(0, 3), Colour(TextColour).Attribute());
  EXPECT_EQ(AttributeAt(79, 22), Colour(TextColour).Attribute());
  // The text window must be the current one after a build, not the window opened last for a bar or
  // line.
  EXPECT_EQ(CurrentWindow(), TheScreenLayout().textWindow);
  EXPECT_EQ(ScreenRow(1), "") << "the info line is empty after a build";
  for (int r = 3; r <= 22; ++r) EXPECT_EQ(ScreenRow(r), "") << r;
  TearDownScreen();
}

TEST_F(ScreenLayoutTest, TearDownClosesWhatTheBuildOpened) {
  // Built without the menu bar; the setting changes before the tear-down.
  SetMenuBarShown(false);
  BuildScreen();
  // A copy, so that the handles can still be asked about after the tear-down.
  const ScreenLayout built = TheScreenLayout();
  SetScrollIndicatorShown(true);
  // Both settings now disagree with what is open. The tear-down has to go by what the build
  // recorded, or it would look for a menu bar that was never opened and miss the title window.
  SetMenuBarShown(true);
  TearDownScreen();
  for (Window w : {built.titleWindow, built.statusWindow, built.infoLineWindow, built.upperMouseBar,
                   built.lowerMouseBar, built.textWindow})
    EXPECT_FALSE(WindowIsOpen(w)) << w;
  EXPECT_FALSE(TheScreenLayout().scrollIndicatorShown);
  EXPECT_EQ(CurrentWindow(), kNoWindow);
  // And again with the menu bar: nothing is left over for a third build.
  BuildScreen();
  TearDownScreen();
  EXPECT_EQ(CurrentWindow(), kNoWindow);
  TearDownScreen();  // a second tear-down does nothing
}

TEST_F(ScreenLayoutTest, DetectDisplayFollowsTheAdapter) {
  machine.console.monochrome = true;
  // The setting changes only when the adapter is asked again, so the call is repeated after each
  // change.
  DetectDisplay();
  EXPECT_TRUE(MonochromeDisplay());
  machine.console.monochrome = false;
  DetectDisplay();
  EXPECT_FALSE(MonochromeDisplay());
}

// Uses a harness of its own, with the adapter set before Run, because the program picks its
// default colours while starting.
TEST(ScreenLayoutRun, MonochromeDisplayStartsWithItsDefaults) {
  ProgramHarness run;
  run.console.monochrome = true;
  run.console.Idle();
  run.console.Check([&] {
    // The low four bits are the foreground and the next ones the background: 0x07 is 7 on 0, and
    // 0x70 is 0 on 7.
    EXPECT_EQ(run.console.Attribute(10, 10), 0x07) << "text 7 on 0";
    EXPECT_EQ(run.console.Attribute(10, 2), 0x70) << "bar 0 on 7";
    EXPECT_EQ(run.console.Attribute(10, 1), 0x07) << "status 7 on 0";
  });
  EXPECT_FALSE(run.Run());
  EXPECT_TRUE(run.console.ScriptDone());
}

TEST(ScreenLayoutRun, TitleLineWhenTheSettingsFileTurnsTheMenuBarOff) {
  ProgramHarness run;
  // The literal is split after \x02 because the letters F are hexadecimal digits and would
  // otherwise be read as part of the escape.
  std::string settings = std::string(
                             "Q\x02"
                             "FFFF") +
                         "Mein Titel";
  // Two header bytes, four flags and a title field of 51 bytes make 57; the unused part of the
  // title is filled with zeros.
  settings.resize(57, '\0');
  run.files.AddFile("/QOR.SET", settings);
  run.console.Idle();
  run.console.Check([&] {
    EXPECT_EQ(run.console.RowText(0).substr(0, 20), " QOR 1.41 - Quorvane") << run.ScreenDump();
    EXPECT_NE(run.console.RowText(0).find("Mein Titel"), std::string::npos) << run.ScreenDump();
    EXPECT_EQ(run.console.RowText(24).substr(0, 11), " F1 : Hilfe") << run.ScreenDump();
    EXPECT_NE(run.console.RowText(2).find("Mausklick : Zeile auf"), std::string::npos) << run.ScreenDump();
  });
  run.console.AltKey('d');  // no menu bar: Alt does nothing
  run.console.Idle();
  // An opened menu would cover row 3, so the absence of "Laden" shows that Alt+D opened nothing.
  run.console.Check([&] { EXPECT_EQ(run.console.RowText(3).find("Laden"), std::string::npos) << run.ScreenDump(); });
  EXPECT_FALSE(run.Run());
}

}  // namespace
}  // namespace qor::test
