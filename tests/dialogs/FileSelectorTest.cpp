// The file selector of "Text Laden" in the running program: drives,
// directories, the matching files, moving through the lists by key and by
// mouse, and what choosing or cancelling leaves behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "base/Cp437.h"
#include "dialogs/FileSelector.h"
#include "document/Document.h"
#include "document/Loader.h"
#include "pictures/HotAreaBuilder.h"
#include "pictures/PictureFixture.h"
#include "platform/TextScreen.h"
#include "platform/machine/FileService.h"
#include "screen/Input.h"
#include "settings/ColourScheme.h"
#include "shell/Navigation.h"
#include "support/IndexBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/ProgramHarness.h"

namespace qor {
namespace {

// Screen cells of the selector.
constexpr int kDirectoryColumn = 12, kFileColumn = 32, kEntryWidth = 12;
// The visible part of both lists covers rows 11 to 20; longer lists scroll within it.
constexpr int kFirstRow = 11, kRows = 10;
constexpr int kPathRow = 6;

// The parentheses matter: with braces the vector would hold the two values times and key instead
// of that many copies.
std::vector<uint8_t> Repeat(uint8_t key, int times) { return std::vector<uint8_t>(times, key); }

// Takes the first list by value and extends that copy, so calls can be nested to chain several key
// sequences.
std::vector<uint8_t> Then(std::vector<uint8_t> keys, const std::vector<uint8_t>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

std::string FirstLine() {
  Line* l = TheDocument().firstLine;
  return l ? std::string(l->text, strnlen(l->text, kLineCells)) : "<none>";
}

// The form has 8 cells for the name, a dot and 3 for the extension, split at the last dot: "a.b.c"
// gives the name "a.b" and the extension "c". A part that is too long ends in '~' within its
// width, so "langername" becomes "langern~" and "text" becomes "te~". A name without a dot may use
// all 12 cells, and ".." is not split.
TEST(DisplayFormTest, NamesBecomeTwelveCharacters) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"README.ZXT", "README  .ZXT"},
      {"A.B", "A       .B  "},
      {"AB", "AB          "},
      {"..", "..          "},
      {"ABCDEFGH.TXT", "ABCDEFGH.TXT"},
      {"a.b.c", "a.b     .c  "},
      {"trailing.", "trailing.   "},
      {"langername.text", "langern~.te~"},
      {"ohnepunktlangername", "ohnepunktla~"},
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayForm(c.name), c.shown) << c.name;
  // "A.B" sorts before "AB" by the bytes of their display forms.
  EXPECT_LT(DisplayForm("A.B"), DisplayForm("AB"));
}

class FileSelectorTest : public ::testing::Test {
 protected:
  FileSelectorTest() {
    // The selector's state lives outside the harness, so it is reset before and after a test to
    // keep one test from influencing the next.
    ResetFileSelector();
    files().AddFile("/haupt.zxt", "Haupttext\r\n");
    files().AddFile("/DOCS/readme.zxt", "Lies mich\r\n");
    // The entries in DOCS each serve a listing rule: an extension in upper case, one that does not
    // match, a hidden name, and directories that sort by their bytes.
    files().AddFile("/DOCS/Beta.TXT", "Beta\r\n");
    files().AddFile("/DOCS/notes.doc", "keine Hypertextdatei\r\n");
    files().AddFile("/DOCS/.versteckt.zxt", "versteckt\r\n");
    files().AddDirectory("/DOCS/OLD");
    files().AddDirectory("/DOCS/Archiv");
    files().AddDirectory("/DOCS/OLD/LEER");
  }
  ~FileSelectorTest() override { ResetFileSelector(); }

  MemoryFileSystem& files() { return program.files; }
  MemoryConsole& console() { return program.console; }

  // The twelve cells of a list row.
  std::string Cell(int column, int row) const { return program.console.Cells(column, row, kEntryWidth); }
  // Collects the non-blank rows with their padding removed. It sees the ten visible rows and not
  // the whole list, and a gap between entries would not show in the result.
  std::vector<std::string> Column(int column) const {
    std::vector<std::string> rows;
    for (int r = 0; r < kRows; ++r) {
      std::string cell = Cell(column, kFirstRow + r);
      while (!cell.empty() && cell.back() == ' ') cell.pop_back();
      if (!cell.empty()) rows.push_back(cell);
    }
    return rows;
  }
  // Rows of a list drawn marked.
  std::vector<int> MarkedRows(int column) const {
    std::vector<int> rows;
    // The colour is looked up at the time of the check, so the test follows the active scheme. The
    // first cell of a row stands for the whole bar.
    const uint8_t inverse = Colour(LoadInverseColour).Attribute();
    for (int r = 0; r < kRows; ++r)
      if (program.console.Attribute(column, kFirstRow + r) == inverse) rows.push_back(r);
    return rows;
  }
  // An empty result means that the path row shows nothing, which is the case when the current
  // directory lies on no drive.
  std::string Path() const {
    std::string row = program.console.Cells(10, kPathRow, 70);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
  }
  bool SelectorShown() const { return program.ScreenContains(" Laden "); }

  // Starts the program, opens the selector with L and, when asked, enters DOCS.
  void Open(bool intoDocs = false) {
    console().Idle(2);
    console().Key('l');
    if (intoDocs) {
      // The selector opens with the file list active, so Tab is needed to reach the directories.
      // After Enter the file list is active again, and later steps rely on that.
      console().Key(kKeyTab);
      console().Key(kKeyEnter);  // DOCS is the only directory at the root
    }
  }

  test::ProgramHarness program;
};

TEST_F(FileSelectorTest, ShowsTheLayoutAndTheCurrentDirectory) {
  Open();
  console().Check([&] {
    EXPECT_TRUE(SelectorShown()) << program.ScreenDump();
    EXPECT_EQ(Path(), "C:\\");
    EXPECT_TRUE(program.ScreenContains(" Verzeichnisse "));
    EXPECT_TRUE(program.ScreenContains(" Dateien "));
    EXPECT_TRUE(program.ScreenContains(" Laufwerk "));
    EXPECT_TRUE(program.ScreenContains(" ESC : Abbruch "));
    EXPECT_NE(console().RowText(24).find("A - F : Laufwerk w\u00e4hlen"), std::string::npos);
    EXPECT_EQ(Column(kDirectoryColumn), std::vector<std::string>{"DOCS"}) << "no '..' at the root";
    // The five letters of "haupt" are padded to eight cells before the dot, as DisplayForm does
    // it.
    EXPECT_EQ(Column(kFileColumn), std::vector<std::string>{"haupt   .zxt"});
    EXPECT_EQ(MarkedRows(kFileColumn), std::vector<int>{0});
    EXPECT_TRUE(MarkedRows(kDirectoryColumn).empty());
    // Only C: is a drive here, and it is the current one.
    EXPECT_EQ(console().Cells(53, 15, 6), "  C:  ");
    // The current drive is the one drawn in the inverse colour. The cell of A, at row 11 in the
    // same column, stays blank because no such drive is set up.
    EXPECT_EQ(console().Attribute(53, 15), Colour(LoadInverseColour).Attribute());
    EXPECT_EQ(console().Cells(53, 11, 6), "      ");
  });
  console().Key(kKeyEsc);
  console().Check([&] { EXPECT_FALSE(SelectorShown()); });
  EXPECT_FALSE(program.Run());
}

TEST_F(FileSelectorTest, ListsDirectoriesAndMatchingFilesSorted) {
  Open(true);
  console().Check([&] {
    EXPECT_EQ(Path(), "C:\\DOCS\\");
    // ".." first, then sorted by bytes; hidden names are left out.
    EXPECT_EQ(Column(kDirectoryColumn), (std::vector<std::string>{"..", "Archiv", "OLD"}));
    // "*.?XT" in any case; notes.doc does not match.
    EXPECT_EQ(Column(kFileColumn), (std::vector<std::string>{"Beta    .TXT", "readme  .zxt"}));
    EXPECT_EQ(MarkedRows(kFileColumn), std::vector<int>{0}) << "the file list is active again";
    EXPECT_TRUE(MarkedRows(kDirectoryColumn).empty());
  });
  EXPECT_FALSE(program.Run());
}

TEST_F(FileSelectorTest, ChoosingAFileLoadsIt) {
  Open(true);
  // "Beta.TXT" is listed first, since 'B' sorts before 'r'; one step down reaches readme.zxt.
  console().Extended(kScanDown);
  console().Key(kKeyEnter);
  console().Idle(2);
  console().Check([&] {
    EXPECT_FALSE(SelectorShown());
    EXPECT_EQ(FirstLine(), "Lies mich");
    EXPECT_EQ(TheLoaderState().textFileName, "C:\\DOCS\\readme.zxt");
    // The index name is the chosen path with its extension replaced by QDA.
    EXPECT_EQ(TheLoaderState().indexFileName, "C:\\DOCS\\readme.QDA");
    EXPECT_TRUE(program.ScreenContains("Lies mich")) << program.ScreenDump();
  });
  EXPECT_FALSE(program.Run());
}

TEST_F(FileSelectorTest, TheIndexNameFollowsTheLoaderRule) {
  files().AddFile("/v1.2/buch.zxt", "Buch mit Verweis\r\n");
  // The name is in upper case while the loader will ask for "buch.QDA", so reading this index also
  // depends on file names being matched without regard to case.
  files().AddFile("/v1.2/BUCH.QDA", test::IndexBuilder().Group(0).Link(0x0001, "x", "", 5, 2).End().bytes);
  // A decoy: cutting the path at its first dot would give "C:\v1" and so find this index, which
  // belongs to another text and has no links.
  files().AddFile("/v1.QDA", test::IndexBuilder("kein Index dieses Textes").Group(0).End().bytes);
  Open();
  console().Key(kKeyTab);
  console().Extended(kScanDown);  // DOCS, v1.2
  console().Key(kKeyEnter);
  // The first Enter opens v1.2 and hands control back to the file list. This second one picks
  // buch.zxt, the sole match there, as the QDA file does not fit the pattern.
  console().Key(kKeyEnter);
  console().Idle();
  console().Check([&] {
    EXPECT_EQ(TheLoaderState().textFileName, "C:\\v1.2\\buch.zxt");
    // The '.' of a directory's name does not count: the index lies beside the text.
    EXPECT_EQ(TheLoaderState().indexFileName, "C:\\v1.2\\buch.QDA");
    EXPECT_EQ(FirstLine(), "Buch mit Verweis");
    // A null pointer must stop the lambda here because the next line follows it. ASSERT returns
    // from the lambda alone, and the script goes on.
    ASSERT_NE(TheDocument().firstLine->links, nullptr) << "the index was read";
    EXPECT_EQ(TheDocument().firstLine->links->column, 5);
  });
  EXPECT_FALSE(program.Run());
}

TEST_F(FileSelectorTest, CancellingKeepsTheDocument) {
  struct Case {
    const char* what;
    std::function<void(MemoryConsole&)> cancel;
  };
  const std::vector<Case> cases = {
      {"ESC", [](MemoryConsole& c) { c.Key(kKeyEsc); }},
      {"a click on the bottom rule far from the hint", [](MemoryConsole& c) { c.Click(6, 23); }},
      {"ESC after moving into a directory",
       [](MemoryConsole& c) {
         c.Key(kKeyTab);
         c.Key(kKeyEnter);
         c.Key(kKeyEsc);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ProgramHarness run;
    // A case may leave the selector in another directory, so its state is cleared again for each
    // harness.
    ResetFileSelector();
    run.files.AddFile("/haupt.zxt", "Haupttext\r\n");
    run.files.AddFile("/DOCS/readme.zxt", "Lies mich\r\n");
    run.console.Idle(2);
    std::string before;
    run.console.Check([&] { before = run.ScreenDump(); });
    run.console.Key('L');
    c.cancel(run.console);
    run.console.Idle(2);
    run.console.Check([&] {
      EXPECT_EQ(run.ScreenDump(), before);
      EXPECT_EQ(FirstLine(), "Haupttext");
      // The name stays as it was given at the start, without drive or path. A choice in the
      // selector would have stored a full path such as "C:\haupt.zxt".
      EXPECT_EQ(TheLoaderState().textFileName, "haupt.zxt");
      EXPECT_EQ(run.files.CurrentDirectory(), "/") << "the selector keeps its path to itself";
    });
    EXPECT_FALSE(run.Run());
  }
}

TEST_F(FileSelectorTest, DirectoryChangesUpAndDown) {
  Open(true);
  console().Key(kKeyTab);
  // The list is "..", "Archiv", "OLD", so End selects the last one.
  console().Extended(kScanEnd);  // OLD
  console().Key(kKeyEnter);
  console().Check([&] {
    EXPECT_EQ(Path(), "C:\\DOCS\\OLD\\");
    EXPECT_EQ(Column(kDirectoryColumn), (std::vector<std::string>{"..", "LEER"}));
    EXPECT_TRUE(Column(kFileColumn).empty());
    // An empty list shows one blank bar.
    EXPECT_EQ(MarkedRows(kFileColumn), std::vector<int>{0});
  });
  // In an empty list Enter must neither close the selector nor load anything, and Down must leave
  // the blank bar where it is.
  console().Key(kKeyEnter);  // nothing to choose
  console().Extended(kScanDown);
  console().Check([&] {
    EXPECT_TRUE(SelectorShown());
    EXPECT_EQ(MarkedRows(kFileColumn), std::vector<int>{0});
  });
  // The Right key switches to the directory list just as Tab does. Its first entry is selected, so
  // the Enter that follows goes up one level.
  console().Extended(kScanRight);  // to the directory list
  console().Key(kKeyEnter);        // ".."
  console().Check([&] { EXPECT_EQ(Path(), "C:\\DOCS\\"); });
  console().Key(kKeyTab);
  console().Key(kKeyEnter);  // ".." again: the root, spelt "C:"
  console().Check([&] {
    EXPECT_EQ(Path(), "C:\\");
    EXPECT_EQ(Column(kDirectoryColumn), std::vector<std::string>{"DOCS"});
    EXPECT_EQ(Column(kFileColumn), std::vector<std::string>{"haupt   .zxt"});
  });
  console().Key(kKeyTab);
  console().Key(kKeyEnter);  // DOCS from "C:"
  console().Key(kKeyEnter);  // Beta.TXT
  console().Idle();
  console().Check([&] {
    // Going up to the root and down again must join drive, directory and file with single
    // backslashes.
    EXPECT_EQ(TheLoaderState().textFileName, "C:\\DOCS\\Beta.TXT");
    EXPECT_EQ(FirstLine(), "Beta");
  });
  EXPECT_FALSE(program.Run());
}

TEST_F(FileSelectorTest, DrivesThatAreMissingOrNotReady) {
  // A drive is listed when it has a root, even if that directory does not exist. So A gets a cell
  // but cannot be entered, while B has no root and keeps a blank cell.
  SetDriveRoot('A', "/diskette");  // a drive without a disk: no such directory
  SetDriveRoot('D', "/daten");
  SetDriveRoot('G', "/weit");  // beyond F: no cell
  files().AddFile("/daten/d.txt", "Auf D\r\n");
  files().AddFile("/weit/g.txt", "Auf G\r\n");
  Open();
  console().Check([&] {
    EXPECT_EQ(console().Cells(53, 11, 6), "  A:  ");
    EXPECT_EQ(console().Cells(53, 13, 6), "      ") << "B is no drive";
    // A, B and C stand below one another from column 53; the second column of drives begins with D
    // at column 64.
    EXPECT_EQ(console().Cells(64, 11, 6), "  D:  ");
    EXPECT_EQ(console().Attribute(53, 11), Colour(LoadColour).Attribute());
  });
  console().Key(kKeyTab);  // the directory list is active
  // The three keys cover a drive without a disk, a letter without a drive and a drive beyond the
  // cells. The path and the marked drive must be the same afterwards.
  console().Key('a');      // no disk: nothing changes, but the file list is active
  console().Key('b');
  console().Key('g');
  console().Check([&] {
    EXPECT_EQ(Path(), "C:\\");
    EXPECT_EQ(MarkedRows(kFileColumn), std::vector<int>{0});
    EXPECT_TRUE(MarkedRows(kDirectoryColumn).empty());
    EXPECT_EQ(console().Attribute(53, 15), Colour(LoadInverseColour).Attribute());
  });
  console().Key('D');
  console().Check([&] {
    EXPECT_EQ(Path(), "D:\\");
    EXPECT_EQ(Column(kFileColumn), std::vector<std::string>{"d       .txt"});
    EXPECT_EQ(console().Attribute(64, 11), Colour(LoadInverseColour).Attribute());
    EXPECT_EQ(console().Attribute(53, 15), Colour(LoadColour).Attribute());
  });
  // Column 55 lies inside the six cells of C, which begin at 53; 66 does the same for D, beginning
  // at 64.
  console().Click(55, 15);  // back to C: by its cell
  console().Check([&] { EXPECT_EQ(Path(), "C:\\"); });
  console().Click(66, 11);  // and to D:
  console().Key(kKeyEnter);
  console().Idle();
  console().Check([&] {
    EXPECT_EQ(TheLoaderState().textFileName, "D:\\d.txt");
    EXPECT_EQ(FirstLine(), "Auf D");
  });
  EXPECT_FALSE(program.Run());
}

TEST_F(FileSelectorTest, ACurrentDriveBeyondFHasNoCell) {
  SetDriveRoot('G', "/weit");
  files().AddFile("/weit/g.txt", "Auf G\r\n");
  // Done before Run, so the program starts on drive G and the selector opens there.
  files().ChangeDirectory("/weit");
  Open();
  console().Check([&] {
    EXPECT_EQ(Path(), "G:\\");
    EXPECT_EQ(Column(kFileColumn), std::vector<std::string>{"g       .txt"});
    const uint8_t inverse = Colour(LoadInverseColour).Attribute();
    // The loop covers all six drive cells. None may be marked, although the path and the files of
    // G are shown.
    for (int row : {11, 13, 15})
      for (int column : {53, 64}) EXPECT_NE(console().Attribute(column, row), inverse) << column << "," << row;
  });
  // Even from a drive without a cell the letter keys must lead back to a listed one.
  console().Key('c');
  console().Check([&] { EXPECT_EQ(Path(), "C:\\"); });
  EXPECT_FALSE(program.Run());
}

TEST_F(FileSelectorTest, StartingOffEveryDriveListsNothingUntilADriveIsChosen) {
  // The current directory "/" lies on no drive: C: is DOCS here.
  ResetDriveRoots();
  SetDriveRoot('C', "/DOCS");
  Open();
  console().Check([&] {
    EXPECT_TRUE(SelectorShown());
    EXPECT_EQ(Path(), "");
    EXPECT_TRUE(Column(kDirectoryColumn).empty());
    EXPECT_TRUE(Column(kFileColumn).empty());
    // With no drive there is not even the blank bar that an empty directory shows.
    EXPECT_TRUE(MarkedRows(kFileColumn).empty());
    EXPECT_EQ(console().Cells(53, 15, 6), "  C:  ");
    EXPECT_EQ(console().Attribute(53, 15), Colour(LoadColour).Attribute()) << "no drive is current";
  });
  console().Key(kKeyEnter);  // nothing to choose
  console().Key('c');
  console().Check([&] {
    EXPECT_EQ(Path(), "C:\\");
    // DOCS is the root of C: in this setup, so it has no ".." entry although it has a parent in
    // the file system.
    EXPECT_EQ(Column(kDirectoryColumn), (std::vector<std::string>{"Archiv", "OLD"}));
    EXPECT_EQ(Column(kFileColumn), (std::vector<std::string>{"Beta    .TXT", "readme  .zxt"}));
    EXPECT_EQ(console().Attribute(53, 15), Colour(LoadInverseColour).Attribute());
  });
  console().Key(kKeyEnter);
  console().Idle();
  console().Check([&] { EXPECT_EQ(TheLoaderState().textFileName, "C:\\Beta.TXT"); });
  EXPECT_FALSE(program.Run());
}

class FileListMovesTest : public FileSelectorTest {
 protected:
  FileListMovesTest() {
    for (int i = 1; i <= 35; ++i) {
      char name[16];
      // The name needs 14 characters and a terminator, which fits into 16. Skipping 7 characters
      // drops "/VIELE/", so the content of the first file is "Datei f01.txt".
      std::snprintf(name, sizeof name, "/VIELE/f%02d.txt", i);
      files().AddFile(name, std::string("Datei ") + (name + 7) + "\r\n");
    }
    files().ChangeDirectory("/VIELE");
  }
  // The number in the entry on a row of the file list, 0 for a blank row.
  int EntryOn(int row) const {
    // In a cell such as "f29     .txt" the two digits after the 'f' are the entry's number;
    // another first character counts as a blank row.
    const std::string cell = Cell(kFileColumn, kFirstRow + row);
    return cell[0] == 'f' ? std::stoi(cell.substr(1, 2)) : 0;
  }
};

TEST_F(FileListMovesTest, KeysMoveTheSelection) {
  struct Case {
    const char* what;
    std::vector<uint8_t> keys;  // scan codes
    int firstShown;
    int selected;
  };
  // Nine steps Down reach entry 10 in the bottom row, so eleven scroll by two and show 3 to 12
  // with 12 selected. PgDn moves by ten and keeps the row: three times from the start give 31 in
  // the top row, although only five entries remain, and a fourth selects 35 without scrolling.
  // From entry 30 in the bottom row the same step would reach 40, so the last ten from 26 are
  // shown. PgUp with fewer than ten entries above the list goes to entry 1.
  const std::vector<Case> cases = {
      {"Up at the first entry", {kScanUp}, 1, 1},
      {"Down moves the cursor", {kScanDown, kScanDown}, 1, 3},
      {"Down in the bottom row scrolls", Repeat(kScanDown, 11), 3, 12},
      {"Up in the top row scrolls back", {kScanPgDn, kScanUp}, 10, 10},
      {"PgUp with 10-19 shown selects entry 1", {kScanPgDn, kScanUp, kScanPgUp}, 1, 1},
      {"PgUp with 5-14 shown selects entry 1", Then(Repeat(kScanDown, 13), {kScanPgUp}), 1, 1},
      {"PgUp with 25-34 shown keeps the row", Then(Then({kScanPgDn, kScanPgDn}, Repeat(kScanDown, 13)), {kScanPgUp}),
       15, 24},
      {"PgDn by ten, row kept", {kScanDown, kScanPgDn}, 11, 12},
      {"PgDn to the last entry when it is shown", Repeat(kScanPgDn, 4), 31, 35},
      {"PgDn shows the last ten", Then(Then({kScanPgDn, kScanPgDn}, Repeat(kScanDown, 9)), {kScanPgDn}), 26, 35},
      {"End", {kScanEnd}, 26, 35},
      {"Down at the last entry", {kScanEnd, kScanDown}, 26, 35},
      {"Home with entry 7 selected", Then(Repeat(kScanDown, 6), {kScanHome}), 1, 1},
      {"Home after scrolling", {kScanEnd, kScanHome}, 1, 1},
      {"End with fewer rows below", Then(Repeat(kScanPgDn, 3), {kScanEnd}), 26, 35},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each key sequence needs a selector that starts at entry 1, hence a new harness and a reset
    // per case. The files of the fixture belong to its own program, so they are made again here.
    test::ProgramHarness run;
    ResetFileSelector();
    run.files.AddFile("/haupt.zxt", "Haupttext\r\n");
    for (int i = 1; i <= 35; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "/VIELE/f%02d.txt", i);
      run.files.AddFile(name, "x\r\n");
    }
    run.files.ChangeDirectory("/VIELE");
    run.console.Idle(2);
    run.console.Key('l');
    for (uint8_t key : c.keys) run.console.Extended(key);
    run.console.Check([&] {
      const std::string first = run.console.Cells(kFileColumn, kFirstRow, kEntryWidth);
      char expected[16];
      std::snprintf(expected, sizeof expected, "f%02d     .txt", c.firstShown);
      EXPECT_EQ(first, expected) << run.ScreenDump();
      std::vector<int> marked;
      const uint8_t inverse = Colour(LoadInverseColour).Attribute();
      for (int r = 0; r < kRows; ++r)
        if (run.console.Attribute(kFileColumn, kFirstRow + r) == inverse) marked.push_back(r);
      // The check comes first because marked[0] is read next. The selected entry is the first one
      // shown plus the marked row: 3 + 9 = 12 in the scrolling case.
      ASSERT_EQ(marked.size(), 1u) << "exactly one marked entry";
      EXPECT_EQ(c.firstShown + marked[0], c.selected);
    });
    EXPECT_FALSE(run.Run());
  }
}

TEST_F(FileListMovesTest, DraggingBelowTheListScrollsToTheEnd) {
  Open();
  console().MousePress(kFileColumn + 2, kFirstRow + 2);  // selects entry 3
  console().Check([&] { EXPECT_EQ(MarkedRows(kFileColumn), std::vector<int>{2}); });
  console().MouseMove(kFileColumn + 2, kFirstRow + 5);  // the selection follows
  console().Check([&] { EXPECT_EQ(MarkedRows(kFileColumn), std::vector<int>{5}); });
  // Below the list the selection moves on by itself. The move itself makes one step and the three
  // idle ones three more, from row 5 to row 9.
  console().MouseMove(70, 22);  // below the box, any column
  console().Idle(3);
  console().Check([&] {
    // One entry per step: 6 to 9 at the bottom row, then the list scrolls.
    EXPECT_EQ(MarkedRows(kFileColumn), std::vector<int>{9});
    EXPECT_EQ(EntryOn(0), 1);
  });
  // From entry 10, 25 steps reach entry 35. The surplus shows that scrolling stops at the end
  // instead of running past it.
  console().Idle(40);
  console().Check([&] {
    EXPECT_EQ(EntryOn(0), 26);
    EXPECT_EQ(EntryOn(9), 35);
    EXPECT_EQ(MarkedRows(kFileColumn), std::vector<int>{9});
  });
  console().MouseRelease(70, 22);  // released elsewhere: nothing chosen
  console().Check([&] {
    EXPECT_TRUE(SelectorShown());
    // The program starts in VIELE, away from haupt.zxt, so no text is open yet and an empty name
    // proves that the release chose nothing.
    EXPECT_EQ(TheLoaderState().textFileName, "") << "nothing was loaded";
  });
  console().MousePress(kFileColumn, kFirstRow);     // entry 26
  console().MouseMove(kFileColumn, kFirstRow - 4);  // above the box
  // The move and two idle steps scroll up three entries, from 26 to 23.
  console().Idle(2);
  console().Check([&] {
    EXPECT_EQ(EntryOn(0), 23) << "three steps up, the list scrolls back";
    EXPECT_EQ(MarkedRows(kFileColumn), std::vector<int>{0});
  });
  // The list covers columns 32 to 43, so a release at column 52 ends the drag without a choice.
  console().MouseRelease(kFileColumn + 20, kFirstRow);  // beside the list: nothing chosen
  // With entry 23 in the top row, row 6 holds 23 + 6 = 29.
  console().Click(kFileColumn, kFirstRow + 6);          // entry 29, chosen on release
  console().Idle();
  console().Check([&] {
    EXPECT_EQ(TheLoaderState().textFileName, "C:\\VIELE\\f29.txt");
    EXPECT_EQ(FirstLine(), "Datei f29.txt");
  });
  EXPECT_FALSE(program.Run());
}

TEST_F(FileSelectorTest, LongDirectoriesAreCutInDirectoryOrder) {
  // The host lists the entries in the order they were made; directory order
  // is that of the upper-cased names, so the last names are left out.
  struct Case {
    const char* what;
    bool directories;
    int made;  // named e001 ... (every third E001 ...), made in descending order
    int column;
    std::string first, last, beforeLast;  // shown sorted by the bytes of the display forms
  };
  // Kept in byte order (upper case first) the files would end before e150;
  // kept as made, e151 to e160 would be there.
  const std::vector<Case> cases = {
      {"150 of 160 files", false, 160, kFileColumn, "E001    .txt", "e150    .txt", "e149    .txt"},
      {"50 of 55 directories, '..' among them", true, 55, kDirectoryColumn, "..", "e048", "e047"},
  };
  // The limits are 150 files and 50 directories. With ".." counted, 49 named directories remain,
  // e001 to E049. On screen the upper-case names sort first, so E049 stands further up and the
  // list ends with e047 and e048. For files, e149 and e150 are both lower case and close the list.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ProgramHarness run;
    ResetFileSelector();
    for (int i = c.made; i >= 1; --i) {
      char name[24];
      // Every third letter is upper case so that sorting by bytes and sorting without regard to
      // case give different results; with one case throughout, the test could not tell them apart.
      const char letter = i % 3 == 1 ? 'E' : 'e';
      std::snprintf(name, sizeof name, c.directories ? "/LANG/%c%03d" : "/LANG/%c%03d.txt", letter, i);
      if (c.directories)
        run.files.AddDirectory(name);
      else
        run.files.AddFile(name, "x\r\n");
    }
    run.files.ChangeDirectory("/LANG");
    run.console.Idle(2);
    run.console.Key('l');
    if (c.directories) run.console.Key(kKeyTab);
    auto entryOnRow = [&](int row) {
      std::string cell = run.console.Cells(c.column, kFirstRow + row, kEntryWidth);
      while (!cell.empty() && cell.back() == ' ') cell.pop_back();
      return cell;
    };
    run.console.Check([&] { EXPECT_EQ(entryOnRow(0), c.first); });
    // The top row has been checked before this step, since End scrolls the first entries out of
    // view.
    run.console.Extended(kScanEnd);
    run.console.Check([&] {
      EXPECT_EQ(entryOnRow(9), c.last);
      EXPECT_EQ(entryOnRow(8), c.beforeLast) << "the names after " << c.last << " were left out";
    });
    EXPECT_FALSE(run.Run());
  }
}

TEST_F(FileSelectorTest, ClicksOnTheLists) {
  Open();
  // A click on an empty row activates that list and marks its first entry, but does not open it.
  console().Click(kDirectoryColumn + 1, kFirstRow + 5);  // the other list's area, an empty row
  console().Check([&] {
    EXPECT_EQ(MarkedRows(kDirectoryColumn), std::vector<int>{0});
    EXPECT_TRUE(MarkedRows(kFileColumn).empty());
  });
  console().Click(kDirectoryColumn, kFirstRow);  // DOCS: entered on release
  console().Check([&] { EXPECT_EQ(Path(), "C:\\DOCS\\"); });
  // The last of the twelve cells, column 43, still belongs to the entry.
  console().Click(kFileColumn + 11, kFirstRow + 1);  // readme.zxt, by its last cell
  console().Idle();
  console().Check([&] { EXPECT_EQ(FirstLine(), "Lies mich"); });
  EXPECT_FALSE(program.Run());
}

TEST_F(FileSelectorTest, TheMenuEntryLoads) {
  console().Idle(2);
  console().AltKey('d');  // the "Datei" menu
  console().Key('l');     // "Laden"
  console().Check([&] { EXPECT_TRUE(SelectorShown()) << program.ScreenDump(); });
  console().Key(kKeyEnter);
  console().Idle();
  // The selector stores the full path even for the file already open, which the start knew as
  // plain "haupt.zxt".
  console().Check([&] { EXPECT_EQ(TheLoaderState().textFileName, "C:\\haupt.zxt"); });
  EXPECT_FALSE(program.Run());
}

TEST_F(FileSelectorTest, AnUnreadableChoiceLeavesThePageAndTheLevels) {
  files().AddFile("/zu.zxt", "Gesperrt\r\n");
  // The file stays listed although it cannot be read, so the failure appears when it is chosen and
  // not before.
  files().SetReadable("/zu.zxt", false);
  console().Idle(2);
  console().Key('l');
  console().Extended(kScanDown);  // zu.zxt, after haupt.zxt
  console().Key(kKeyEnter);
  console().Idle();
  console().Check([&] {
    EXPECT_TRUE(program.ScreenContains("Datei kann nicht gelesen werden")) << program.ScreenDump();
    EXPECT_TRUE(program.ScreenContains("zu.zxt"));
  });
  // Closes the message box. After that the selector must be gone and the former text back in
  // place, with its name unchanged.
  console().Key(kKeyEnter);
  console().Idle();
  console().Check([&] {
    EXPECT_FALSE(SelectorShown());
    EXPECT_EQ(FirstLine(), "Haupttext") << "the text before stays";
    EXPECT_TRUE(program.ScreenContains("Haupttext"));
    EXPECT_EQ(TheLoaderState().textFileName, "haupt.zxt");
  });
  // With two texts at the root the start file is named explicitly. The steps above were just
  // queued, so passing it this late is early enough.
  EXPECT_FALSE(program.Run({"haupt.zxt"}));
}

class LoadFromPictureTest : public test::PictureTest {
 protected:
  void SetUp() override {
    // The base class prepares the machine first; TearDown runs in the opposite order and resets
    // the selector before the base class cleans up.
    PictureTest::SetUp();
    ResetFileSelector();
    // A text whose first four cells link to a picture with one hot area.
    machine.files.AddFile("/A.ZXT", "Bild\r\n");
    machine.files.AddFile("/A.QDA", test::IndexBuilder().Group(0).Link(0x0001, "", "BILD.GIF", 0, 4).End().bytes);
    machine.files.AddFile("/ANDERS.TXT", "Ein anderer Text\r\n");
    test::GifShape s;
    AddFile("BILD.GIF", test::MakeGif(s, test::Pattern(640, 480, 16)));
    // The hot area leads back to A.ZXT, so the picture has areas of its own loaded when the
    // selector opens over it.
    AddFile("BILD.QDA", test::HotAreaFile({test::PixelArea(0, 0, 100, 100, "A.ZXT")}));
  }
  void TearDown() override {
    ResetFileSelector();
    PictureTest::TearDown();
  }
};

TEST_F(LoadFromPictureTest, CancelReturnsToThePictureAndAChoiceLeavesIt) {
  auto& c = machine.console;
  c.Idle(2);
  // Follows the link on "Bild" and so opens the picture.
  c.Key(kKeyEnter);
  c.Idle(2);
  c.Check([] { ASSERT_TRUE(ThePictureState().pictureActive && ThePictureState().hotAreasLoaded); });
  c.Key('l');
  c.Check([&] {
    EXPECT_TRUE(machine.ScreenContains(" Laden ")) << machine.ScreenDump();
    // The selector is a text window, so the screen has to leave graphics mode for it while the
    // picture stays remembered for a cancel.
    EXPECT_FALSE(GraphicsOnScreen());
  });
  c.Key(kKeyEsc);
  c.Idle();
  c.Check([] {
    EXPECT_TRUE(ThePictureState().pictureActive);
    EXPECT_TRUE(GraphicsOnScreen());
  });
  c.Key('L');
  // A blank sorts before 'N', so the display form of A.ZXT comes ahead of ANDERS.TXT and one step
  // down reaches the latter.
  c.Extended(kScanDown);  // A.ZXT, ANDERS.TXT
  c.Key(kKeyEnter);
  c.Idle(2);
  c.Check([&] {
    EXPECT_FALSE(ThePictureState().pictureActive);
    EXPECT_FALSE(GraphicsOnScreen());
    // Loading a new text drops the levels that led to the picture, so there is no way back into
    // it.
    EXPECT_EQ(TheNavigationState().levelList, nullptr);
    EXPECT_EQ(TheLoaderState().textFileName, "C:\\ANDERS.TXT");
    EXPECT_TRUE(machine.ScreenContains("Ein anderer Text")) << machine.ScreenDump();
  });
  EXPECT_FALSE(machine.Run());
}

}  // namespace
}  // namespace qor
