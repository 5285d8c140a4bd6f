// The general configuration dialog in the running program: its boxes and
// buttons by key and by click, the title field, what confirming applies and
// what the settings file then holds.
#include <gtest/gtest.h>

#include <cstring>

#include "base/Cp437.h"
#include "platform/TextScreen.h"
#include "screen/Input.h"
#include "settings/Settings.h"
#include "support/ProgramHarness.h"

namespace qor {
namespace {

// Screen cells of the dialog (window from column 11, row 3, frame included).
constexpr int kBoxColumn = 17;                     // the cell between "[" and "]"
// The window frame starts on row 3 and each item takes two rows, so item 1 sits on row 3 + 1 + 2 =
// 6 and item 5 on row 14.
int BoxRow(int item) { return 3 + 1 + 2 * item; }  // items 1-5
constexpr int kFieldColumn = 15, kFieldRow = 18;
constexpr int kConfirmX = 15, kCancelX = 54, kButtonRow = 20;

std::string Title() { return std::string(TheSettings().TitleText()); }

// Builds the 57 bytes of a settings file: two fixed lead bytes, four flags written as 'T' or 'F'
// in the order of boxes 1 to 4, then the title padded with zeros. The title starts at offset 6,
// which leaves 51 bytes for it; resize would cut a longer one. In "TTTF" the first T is the
// left-handed mouse and the final F the cursor keys for links.
std::string SettingsFile(const std::string& flags, const std::string& title) {
  std::string bytes = "Q\x02" + flags + title;
  bytes.resize(57, '\0');
  return bytes;
}

class ConfigurationDialogTest : public ::testing::Test {
 protected:
  // The text has to exist before Run, because the program starts there and shows it behind the
  // dialog.
  ConfigurationDialogTest() { program.files.AddFile("/haupt.zxt", "Haupttext der Probe\r\n"); }

  // Starts the program and opens the dialog with the key A.
  void Open() {
    // These calls queue input. The program acts on it when Run plays the script, so a test can add
    // more steps after Open and has to end with Run for its checks to take place.
    program.console.Idle(2);
    program.console.Key('a');
  }
  // Reads the screen and not the settings, so it tells what the open dialog displays. It is
  // meaningful inside a Check step while the dialog is on screen.
  bool Marked(int item) const { return program.console.Cells(kBoxColumn, BoxRow(item), 1) == "X"; }

  test::ProgramHarness program;
};

TEST_F(ConfigurationDialogTest, OpensWithTheCurrentValues) {
  Open();
  // The lambda runs later, inside Run, when the program reaches this point of the script. Whatever
  // it captures by reference must still be alive then.
  program.console.Check([&] {
    EXPECT_TRUE(program.ScreenContains("Allgemeine Konfiguration")) << program.ScreenDump();
    EXPECT_TRUE(program.ScreenContains("[ ] Linksh\u00e4nder - Maus"));
    EXPECT_TRUE(program.ScreenContains("Cursor Auf bzw. Ab f\u00fcr Verweiswechsel vewenden"));
    EXPECT_TRUE(program.ScreenContains("Titel, der den Men\u00fcbalken ersetzt :"));
    EXPECT_TRUE(program.ScreenContains("F10 : Ende"));
    EXPECT_TRUE(program.ScreenContains("ESC : Abbruch"));
    // The defaults: only the mouse bar and the menu bar boxes are set.
    EXPECT_FALSE(Marked(1));
    EXPECT_TRUE(Marked(2));
    EXPECT_TRUE(Marked(3));
    EXPECT_FALSE(Marked(4));
    EXPECT_EQ(program.console.Attribute(kFieldColumn, kFieldRow), 0x70) << "the title field";
    EXPECT_TRUE(program.console.Shown().cursorVisible);
    EXPECT_EQ(program.console.Shown().cursorX, kBoxColumn) << "the cursor waits in the first box";
    EXPECT_EQ(program.console.Shown().cursorY, BoxRow(1));
  });
  EXPECT_FALSE(program.Run());
}

TEST_F(ConfigurationDialogTest, EscapeChangesNothing) {
  struct Case {
    const char* what;
    std::function<void(MemoryConsole&)> cancel;
  };
  // The cases share one script and differ in the closing step, so both ways out have to discard
  // the same pending edits.
  const std::vector<Case> cases = {
      {"the key ESC", [](MemoryConsole& c) { c.Key(kKeyEsc); }},
      {"a click on the ESC button", [](MemoryConsole& c) { c.Click(kCancelX + 3, kButtonRow); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ProgramHarness run;
    run.files.AddFile("/haupt.zxt", "Haupttext der Probe\r\n");
    run.console.Idle(2);
    std::string before;
    // Taken before the dialog opens, so the comparison after cancelling shows that the whole
    // screen is restored.
    run.console.Check([&] { before = run.ScreenDump(); });
    run.console.Key('a');
    run.console.Key(kKeyEnter);  // item 1 on
    run.console.Extended(kScanDown);
    run.console.Extended(kScanDown);
    run.console.Key(kKeyEnter);  // menu bar off
    // Up from item 1 wraps around to the title field, which follows item 5. From item 3 it
    // therefore takes three steps: item 2, item 1, field.
    run.console.Extended(kScanUp);
    run.console.Extended(kScanUp);
    run.console.Extended(kScanUp);  // onto the title field
    run.console.Keys("Neu");
    c.cancel(run.console);
    run.console.Idle(2);
    run.console.Check([&] {
      EXPECT_EQ(run.ScreenDump(), before);
      EXPECT_FALSE(TheSettings().leftHandedMouse);
      EXPECT_TRUE(TheSettings().menuBarShown);
      EXPECT_EQ(Title(), "");
      EXPECT_FALSE(run.console.Shown().cursorVisible);
      std::string bytes;
      // No settings file was added for this run, so a failed read shows that cancelling wrote
      // none.
      EXPECT_FALSE(run.files.Contents("/QOR.SET", bytes));
    });
    EXPECT_FALSE(run.Run());
  }
}

TEST_F(ConfigurationDialogTest, TogglesByKeyAndClickAreAppliedByF10) {
  Open();
  program.console.Key(kKeyEnter);  // item 1 by key
  program.console.Check([&] { EXPECT_TRUE(Marked(1)); });
  program.console.Click(kBoxColumn, BoxRow(4));  // item 4 by click
  program.console.Check([&] { EXPECT_TRUE(Marked(4)); });
  // The brackets belong to the clickable area as well as the cell between them. The '[' side is
  // covered by the save test further down.
  program.console.Click(kBoxColumn + 1, BoxRow(2));  // item 2 off, on its ']'
  program.console.Check([&] { EXPECT_FALSE(Marked(2)); });
  // Item 2 was clicked last and is off at this point, so a toggle by Space would show up as a mark
  // in its box.
  program.console.Key(' ');  // Space does not toggle
  program.console.Check([&] {
    EXPECT_FALSE(Marked(2));
    EXPECT_FALSE(TheSettings().leftHandedMouse) << "nothing is applied before confirming";
  });
  program.console.Extended(kScanF10);
  program.console.Idle(2);
  program.console.Check([&] {
    EXPECT_FALSE(program.ScreenContains("Allgemeine Konfiguration"));
    EXPECT_TRUE(TheSettings().leftHandedMouse);
    // The action button follows the setting as soon as it is applied: with leftHandedMouse on, it
    // is the right one.
    EXPECT_EQ(ActionButton(), kRightButton);
    EXPECT_TRUE(TheSettings().cursorKeysSelectLinks);
    // A mark in box 2 stands for bars without labels, so clearing it brings the labels back.
    EXPECT_FALSE(TheSettings().mouseBarUnlabelled);
    // The rebuilt mouse bars carry their labels.
    EXPECT_TRUE(program.ScreenContains("Mausklick : Zeile auf")) << program.ScreenDump();
    EXPECT_TRUE(program.ScreenContains("Haupttext der Probe"));
  });
  EXPECT_FALSE(program.Run());
}

TEST_F(ConfigurationDialogTest, LeftHandedMouseUsesTheRightButtonInDialogs) {
  // With the first flag 'T' the left-handed mouse is in force from the start, without a dialog
  // having been confirmed.
  program.files.AddFile("/QOR.SET", SettingsFile("TTTF", ""));
  Open();
  program.console.Click(kBoxColumn, BoxRow(4), kLeftButton);  // the back button: nothing
  program.console.Check([&] { EXPECT_FALSE(Marked(4)); });
  program.console.Click(kBoxColumn, BoxRow(4), kRightButton);
  program.console.Check([&] { EXPECT_TRUE(Marked(4)); });
  // The buttons on the lower row obey the swapped mouse button too, not just the boxes.
  program.console.Click(kConfirmX, kButtonRow, kRightButton);  // "F10 : Ende"
  program.console.Idle(2);
  program.console.Check([&] {
    EXPECT_FALSE(program.ScreenContains("Allgemeine Konfiguration")) << program.ScreenDump();
    EXPECT_TRUE(TheSettings().cursorKeysSelectLinks);
  });
  EXPECT_FALSE(program.Run());
}

TEST_F(ConfigurationDialogTest, MenuBarOffShowsTheTitleLine) {
  Open();
  program.console.Extended(kScanDown);
  program.console.Extended(kScanDown);
  program.console.Key(kKeyEnter);  // menu bar off, title still empty
  program.console.Extended(kScanF10);
  program.console.Idle(2);
  program.console.Check([&] {
    EXPECT_FALSE(TheSettings().menuBarShown);
    // With the menu bar off, row 0 carries a title line. While the title is empty, that line holds
    // a text containing "QOR" instead.
    EXPECT_NE(program.console.RowText(0).find("QOR"), std::string::npos) << program.ScreenDump();
    EXPECT_EQ(program.console.RowText(0).find("Datei"), std::string::npos) << "no menu bar";
    EXPECT_TRUE(program.ScreenContains("Haupttext der Probe"));
  });
  program.console.Key('A');
  program.console.Extended(kScanUp);  // from item 1 up onto the title field
  // Keys are fed as code page 437 bytes, where the umlaut is a single byte, and Title() returns
  // the same bytes. RowText is compared with the Unicode form, so the two checks below spell one
  // word in different encodings.
  program.console.Keys(Cp437("Übersicht").view());
  program.console.Extended(kScanF10);
  program.console.Idle(2);
  program.console.Check([&] {
    EXPECT_EQ(Title(), std::string(Cp437("Übersicht").view()));
    EXPECT_NE(program.console.RowText(0).find("\u00dcbersicht"), std::string::npos) << program.ScreenDump();
  });
  EXPECT_FALSE(program.Run());
}

TEST_F(ConfigurationDialogTest, TheTitleField) {
  struct Case {
    const char* what;
    std::function<void(MemoryConsole&)> edit;
    std::string title;
  };
  // The title is "Alt" at the start of each case. A click one cell in puts the cursor behind the
  // A, so 'x' gives "Axlt". A click 20 cells in is limited to the end of the text, so "er" gives
  // "Alter". In the last case Backspace leaves "Al", then Home and Del leave "l".
  const std::vector<Case> cases = {
      {"Down onto the field: typing replaces the title",
       [](MemoryConsole& c) {
         // Five steps pass items 2 to 5 and land on the field. Arriving by cursor key makes the
         // first character replace the text, whereas a click inserts.
         for (int i = 0; i < 5; ++i) c.Extended(kScanDown);
         c.Keys("Neu");
       },
       "Neu"},
      {"Up onto the field replaces as well",
       [](MemoryConsole& c) {
         c.Extended(kScanUp);
         c.Key('X');
       },
       "X"},
      {"a click inserts at the clicked place",
       [](MemoryConsole& c) {
         c.Click(kFieldColumn + 1, kFieldRow);
         c.Key('x');
       },
       "Axlt"},
      {"a click beyond the text goes to its end",
       [](MemoryConsole& c) {
         c.Click(kFieldColumn + 20, kFieldRow);
         c.Keys("er");
       },
       "Alter"},
      {"editing keys in the field",
       [](MemoryConsole& c) {
         c.Click(kFieldColumn + 3, kFieldRow);
         c.Key(kKeyBackspace);
         c.Extended(kScanHome);
         c.Extended(kScanDel);
       },
       "l"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ProgramHarness run;
    run.files.AddFile("/haupt.zxt", "Haupttext der Probe\r\n");
    // The third flag 'F' switches the menu bar off, so that row 0 shows the title, where the check
    // below looks for it.
    run.files.AddFile("/QOR.SET", SettingsFile("FTFF", "Alt"));
    run.console.Idle(2);
    run.console.Key('a');
    c.edit(run.console);
    run.console.Extended(kScanF10);
    run.console.Idle(2);
    run.console.Check([&] {
      EXPECT_EQ(Title(), c.title);
      EXPECT_NE(run.console.RowText(0).find(c.title), std::string::npos) << run.ScreenDump();
    });
    EXPECT_FALSE(run.Run());
  }
}

TEST_F(ConfigurationDialogTest, EnterInTheTitleFieldGoesToTheFirstBox) {
  Open();
  program.console.Click(kFieldColumn, kFieldRow);
  program.console.Key(kKeyEnter);
  program.console.Check([&] {
    EXPECT_EQ(program.console.Shown().cursorX, kBoxColumn);
    EXPECT_EQ(program.console.Shown().cursorY, BoxRow(1));
  });
  // The first Enter moves the focus without toggling. Had it toggled box 1 as well, this second
  // one would clear the mark again and the check would fail.
  program.console.Key(kKeyEnter);
  program.console.Check([&] { EXPECT_TRUE(Marked(1)); });
  program.console.Extended(kScanF10);
  program.console.Idle();
  program.console.Check([&] {
    EXPECT_TRUE(TheSettings().leftHandedMouse);
    EXPECT_EQ(Title(), "") << "Enter typed nothing into the field";
  });
  EXPECT_FALSE(program.Run());
}

// Unlike the search dialog, this one leaves Tab alone: in a box it does
// nothing, in the title field it types nothing.
TEST_F(ConfigurationDialogTest, TabDoesNotMoveTheFocus) {
  Open();
  program.console.Key(kKeyTab);
  program.console.Check([&] {
    EXPECT_EQ(program.console.Shown().cursorX, kBoxColumn);
    EXPECT_EQ(program.console.Shown().cursorY, BoxRow(1));
  });
  // Enter acts on the focused item, so a mark in box 1 with box 2 unchanged proves that Tab left
  // the focus in place.
  program.console.Key(kKeyEnter);
  program.console.Check([&] {
    EXPECT_TRUE(Marked(1));
    EXPECT_TRUE(Marked(2)) << "the second box is untouched";
  });
  program.console.Click(kFieldColumn, kFieldRow);
  program.console.Key(kKeyTab);
  program.console.Check([&] {
    EXPECT_EQ(program.console.Shown().cursorX, kFieldColumn);
    EXPECT_EQ(program.console.Shown().cursorY, kFieldRow);
  });
  program.console.Extended(kScanF10);
  program.console.Idle();
  program.console.Check([&] { EXPECT_EQ(Title(), ""); });
  EXPECT_FALSE(program.Run());
}

TEST_F(ConfigurationDialogTest, SavingWritesTheFileAndApplies) {
  struct Case {
    const char* what;
    std::function<void(MemoryConsole&)> save;
  };
  const std::vector<Case> cases = {
      {"Enter on the save item", [](MemoryConsole& c) { c.Key(kKeyEnter); }},
      {"a click on the save box", [](MemoryConsole& c) { c.Click(kBoxColumn - 1, BoxRow(5)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared outside the block below so that the bytes outlive the first harness, which is
    // destroyed before the second one is built.
    std::string saved;
    {
      test::ProgramHarness run;
      run.files.AddFile("/haupt.zxt", "Haupttext der Probe\r\n");
      run.console.Idle(2);
      run.console.Key('a');
      run.console.Key(kKeyEnter);     // left-handed on
      run.console.Extended(kScanUp);  // the title field
      run.console.Keys("Hallo");
      // The wrap works in this direction too: Up from the title field leads to item 5, which must
      // have the focus for the Enter case.
      run.console.Extended(kScanUp);  // item 5
      c.save(run.console);
      run.console.Idle(2);
      run.console.Check([&] {
        EXPECT_FALSE(run.ScreenContains("Allgemeine Konfiguration")) << run.ScreenDump();
        EXPECT_TRUE(TheSettings().leftHandedMouse);
        EXPECT_EQ(Title(), "Hallo");
      });
      EXPECT_FALSE(run.Run());
      // ASSERT ends the test here on failure, since the second start below would have no saved
      // bytes to load.
      ASSERT_TRUE(run.files.Contents("/QOR.SET", saved));
    }
    // Item 1 is the one box changed, so the default flags FTTF become TTTF. After 2 lead bytes, 4
    // flags and 5 letters, 46 zero bytes fill the file up to 57.
    EXPECT_EQ(saved, SettingsFile("TTTF", "Hallo"));

    // Starting again shows the same values.
    test::ProgramHarness again;
    again.files.AddFile("/haupt.zxt", "Haupttext der Probe\r\n");
    again.files.AddFile("/QOR.SET", saved);
    again.console.Idle(2);
    again.console.Key('a');
    again.console.Check([&] {
      EXPECT_TRUE(TheSettings().leftHandedMouse);
      EXPECT_EQ(Title(), "Hallo");
      EXPECT_EQ(again.console.Cells(kBoxColumn, BoxRow(1), 1), "X");
      EXPECT_NE(again.console.RowText(kFieldRow).find("Hallo"), std::string::npos);
    });
    EXPECT_FALSE(again.Run());
  }
}

TEST_F(ConfigurationDialogTest, TheMenuEntryOpensTheDialog) {
  program.console.Idle(2);
  program.console.AltKey('s');  // the "Setup" menu
  // The same letter opens the dialog straight from the text; here the open menu receives it and
  // picks its own entry.
  program.console.Key('a');     // "Allgemeines Setup"
  program.console.Idle();
  program.console.Check(
      [&] { EXPECT_TRUE(program.ScreenContains("Allgemeine Konfiguration")) << program.ScreenDump(); });
  EXPECT_FALSE(program.Run());
}

}  // namespace
}  // namespace qor
