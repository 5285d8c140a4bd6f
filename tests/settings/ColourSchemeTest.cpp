// The colour scheme: both default sets, the derived attribute bytes, and the
// colour file with every rejection rule.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/Cp437.h"
#include "settings/ColourScheme.h"
#include "settings/Settings.h"
#include "support/ProgramHarness.h"

namespace qor::test {
namespace {

// Checks which colours are in force after a start on a colour or a monochrome display. StartOn
// sets the adapter, clears the scheme and settings, and loads again: first the defaults, then
// /QOR.COL over them, then /QOR.SET. A test must therefore put its files in place before it calls
// StartOn. Entries are compared as foreground and background pairs, and saved files byte by byte.
struct Pair {
  int foreground, background;
  bool operator==(const Pair&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Pair& p) { return out << p.foreground << " on " << p.background; }

// The two default columns, entries 1..15 in table order, for the tests of
// what a colour file leaves as it was.
const Pair kMonochrome[15] = {{7, 0},  {15, 0}, {0, 7}, {0, 7}, {7, 0},  {0, 7},  {15, 0}, {0, 7},
                              {15, 0}, {0, 7},  {0, 7}, {7, 0}, {15, 0}, {15, 0}, {9, 0}};
const Pair kColour[15] = {{15, 0}, {10, 1}, {14, 4}, {14, 2}, {11, 4}, {0, 4},  {14, 1}, {14, 2},
                          {11, 1}, {15, 4}, {15, 1}, {15, 0}, {14, 1}, {14, 0}, {0, 3}};

// Entries count from 1, so callers subtract 1 when they look into the default tables.
Pair Entry(int e) {
  return {Colour(static_cast<ColourEntry>(e)).foreground, Colour(static_cast<ColourEntry>(e)).background};
}

class ColourSchemeTest : public ::testing::Test {
 protected:
  ProgramHarness machine;

  void StartOn(bool monochrome) {
    machine.console.monochrome = monochrome;
    // Without the resets, colours and settings from an earlier start in the same test could pass
    // for ones that were loaded.
    ResetColourScheme();
    ResetSettings();
    SetDefaultColours();
  }
  void ExpectDefaults(const Pair (&set)[15], const std::string& why) {
    for (int e = 1; e <= 15; ++e) EXPECT_EQ(Entry(e), set[e - 1]) << why << ", entry " << e;
  }
  std::string SavedFile() {
    std::string bytes;
    machine.files.Contents("/QOR.COL", bytes);
    return bytes;
  }
  // A colour file: header bytes, then pairs fg = e, bg = e % 8 for the entries given.
  static std::string ColourFile(char magic, char version, char kind, int entries) {
    // Entry 9, for example, becomes 9 on 1. None of these pairs equals the default of its entry in
    // either set, so a value from the file can be told from a default.
    std::string bytes{magic, version, kind};
    for (int e = 1; e <= entries; ++e) {
      bytes += static_cast<char>(e);
      bytes += static_cast<char>(e % 8);
    }
    return bytes;
  }
  // A settings file that turns the menu bar off.
  void AddSettingsFile() {
    // The literal is split so that the F is not read as another hexadecimal digit of \x02. Six
    // bytes and 51 zeros give the full 57.
    machine.files.AddFile("/QOR.SET", std::string("Q\x02"
                                                  "FTFF") +
                                          std::string(51, '\0'));
  }
};

// What each default set must give its display: on a monochrome one only
// black, grey, white and underline (blue) foregrounds on black or grey, on a
// colour one colours; in both, every text readable on its background and
// the entries that are shown side by side told apart.
TEST_F(ColourSchemeTest, DefaultSetsFollowTheDisplay) {
  const std::pair<ColourEntry, ColourEntry> apart[] = {
      {TextColour, LinkColour},
      {LinkColour, SelectedLinkColour},
      {TextColour, HighlightColour},
      {SearchColour, SearchInverseColour},
      {LoadColour, LoadInverseColour},
      {MenuColour, MenuHotkeyColour},
      {MenuBarColour, MenuBarHotkeyColour},
      {TextColour, BarColour},

  };
  std::vector<Pair> sets[2];
  for (const bool monochrome : {false, true}) {
    SCOPED_TRACE(monochrome ? "monochrome display" : "colour display");
    StartOn(monochrome);
    EXPECT_EQ(MonochromeDisplay(), monochrome);
    bool colourShown = false;
    for (int e = 1; e <= kColourEntries; ++e) {
      const Pair p = Entry(e);
      sets[monochrome].push_back(p);
      EXPECT_NE(p.foreground % 16, p.background % 16) << "entry " << e << " is unreadable";
      const bool greyScale = (p.foreground == 0 || p.foreground == 7 || p.foreground == 9 || p.foreground == 15) &&
                             (p.background == 0 || p.background == 7);
      if (monochrome) {
        EXPECT_TRUE(greyScale) << "entry " << e << ": " << p;
      }
      colourShown = colourShown || !greyScale;
    }
    EXPECT_EQ(colourShown, !monochrome);
    for (const auto& [a, b] : apart) EXPECT_NE(Entry(a), Entry(b)) << ColourLabel(a) << " / " << ColourLabel(b);
    EXPECT_EQ(Entry(HighlightColour).foreground, monochrome ? 9 : 0) << "underlined on monochrome";
  }
  EXPECT_NE(sets[0], sets[1]);
}

TEST_F(ColourSchemeTest, DerivedAttributes) {
  StartOn(false);
  EXPECT_EQ(TheColourScheme().linkAttribute, 1 * 16 + 10);
  EXPECT_EQ(TheColourScheme().selectedLinkAttribute, 4 * 16 + 14);
  EXPECT_EQ(TheColourScheme().highlightAttribute, 3 * 16 + 0);
  EXPECT_EQ(TheColourScheme().loadWorkingColour.foreground, 11);
  SetColour(LinkColour, ColourPair{12, 5});
  SetColour(LoadColour, ColourPair{1, 2});
  RecomputeDerivedColours();
  EXPECT_EQ(TheColourScheme().linkAttribute, 5 * 16 + 12);
  EXPECT_EQ(TheColourScheme().loadWorkingColour.background, 2);
}

// The list shows the labels in the order of the colour file: each entry has
// its own label, the inverse and hotkey entries name the entry they go with.
TEST_F(ColourSchemeTest, LabelsInTableOrder) {
  auto label = [](ColourEntry e) { return std::string(ColourLabel(e)); };
  std::set<std::string> seen;
  for (int e = 1; e <= kColourEntries; ++e)
    EXPECT_TRUE(seen.insert(label(static_cast<ColourEntry>(e))).second && !label(static_cast<ColourEntry>(e)).empty())
        << "entry " << e;
  EXPECT_EQ(label(SearchInverseColour), label(SearchColour) + " (invers)");
  EXPECT_EQ(label(LoadInverseColour), label(LoadColour) + " (invers)");
  EXPECT_EQ(label(MenuHotkeyColour), "Hotkey auf " + label(MenuColour));
  EXPECT_EQ(label(MenuBarHotkeyColour), "Hotkey auf " + label(MenuBarColour));
  EXPECT_EQ(label(TextColour), Cp437("Textfarbe").view());
  EXPECT_EQ(label(LinkColour), "Verweisfarbe");
  EXPECT_EQ(label(SelectedLinkColour), Cp437("Angewählter Verweis").view());
  EXPECT_EQ(label(BarColour), std::string("Balkenfarbe \x18 \x19"));
  EXPECT_EQ(label(HighlightColour), Cp437("Hervorgehobene Textstellen").view());
  EXPECT_EQ(label(static_cast<ColourEntry>(0)), "");
  EXPECT_EQ(label(static_cast<ColourEntry>(kColourEntries + 1)), "");
}

// A file, the display it is read on, and how many entries it should supply. The entries after
// those keep their defaults. 0 is not the same as -1: a file with only a header is accepted and
// the settings are still read.
struct FileCase {
  const char* name;
  std::string bytes;
  bool monochrome;
  int entriesRead;  // -1: rejected
};

TEST_F(ColourSchemeTest, ReadingTheColourFile) {
  // The kind letter leads to rejection only if it names the other display, so an unknown letter
  // such as X passes on both. A file that ends early is used as far as its complete pairs go.
  const FileCase cases[] = {
      {"complete, colour", ColourFile('Q', 2, 'C', 15), false, 15},
      {"complete, monochrome", ColourFile('Q', 2, 'M', 15), true, 15},
      {"other kind letter on colour", ColourFile('Q', 2, 'X', 15), false, 15},
      {"other kind letter on monochrome", ColourFile('Q', 2, 'X', 15), true, 15},
      {"written on monochrome, read on colour", ColourFile('Q', 2, 'M', 15), false, -1},
      {"written on colour, read on monochrome", ColourFile('Q', 2, 'C', 15), true, -1},
      {"wrong magic", ColourFile('q', 2, 'C', 15), false, -1},
      {"wrong version", ColourFile('Q', 1, 'C', 15), false, -1},
      {"short: 4 entries", ColourFile('Q', 2, 'C', 4), false, 4},
      {"short: half a pair", ColourFile('Q', 2, 'C', 2) + "\x05", false, 2},
      {"header only", ColourFile('Q', 2, 'C', 0), false, 0},
      {"two bytes", "Q\x02", false, 0},
      {"one byte", "Q", false, -1},
      {"empty", "", false, -1},
      {"long", ColourFile('Q', 2, 'C', 15) + std::string(500, '\x07'), false, 15},
  };
  for (const auto& c : cases) {
    // The cases share one file store, so the files of the case before are taken away first.
    machine.files.Remove("/QOR.COL");
    machine.files.Remove("/QOR.SET");
    machine.files.AddFile("/QOR.COL", c.bytes);
    // This file turns the menu bar off. If the bar is still shown after the start, the settings
    // were not read.
    AddSettingsFile();
    StartOn(c.monochrome);
    const Pair(&defaults)[15] = c.monochrome ? kMonochrome : kColour;
    for (int e = 1; e <= 15; ++e) {
      // With 4 entries read, 1..4 come from the file and 5..15 are defaults. With half a pair
      // after entry 2, entry 3 keeps both of its default numbers. With -1 every entry is a
      // default.
      const Pair expected = e <= c.entriesRead ? Pair{e, e % 8} : defaults[e - 1];
      EXPECT_EQ(Entry(e), expected) << c.name << ", entry " << e;
    }
    // A rejected colour file ends the loading before the settings file.
    EXPECT_EQ(TheSettings().menuBarShown, c.entriesRead < 0) << c.name;
  }
}

TEST_F(ColourSchemeTest, NoColourFileStillReadsTheSettings) {
  AddSettingsFile();
  StartOn(false);
  ExpectDefaults(kColour, "no colour file");
  // A missing colour file does not stop the loading, while an empty one does.
  EXPECT_FALSE(TheSettings().menuBarShown);
}

TEST_F(ColourSchemeTest, ColourNumbersBeyondFifteenAreKeptAndDrawnModuloSixteen) {
  machine.files.AddFile("/QOR.COL", std::string("Q\x02"
                                                "C") +
                                        "\xFF\xF7" + "\x1A\x10" + "\x03\x25");
  StartOn(false);
  // The entries hold the bytes of the file; only the colour dialog mends them.
  EXPECT_EQ(Entry(1), (Pair{0xFF, 0xF7}));
  EXPECT_EQ(Entry(2), (Pair{0x1A, 0x10}));
  EXPECT_EQ(Entry(3), (Pair{0x03, 0x25}));
  // Drawing takes each number modulo 16: no foreground spills into the background.
  EXPECT_EQ(Colour(TextColour).Attribute(), 0x7F);
  // 0x1A modulo 16 is 10 and 0x10 modulo 16 is 0, which gives 0x0A. The next entry, 0x03 on 0x25,
  // becomes 3 on 5 and gives 0x53.
  EXPECT_EQ(TheColourScheme().linkAttribute, 0x0A);
  EXPECT_EQ(TheColourScheme().selectedLinkAttribute, 0x53);
  // Saving writes them back as they were read.
  SaveColourFile();
  // The first three bytes are the header, so the three pairs are at offsets 3..8.
  EXPECT_EQ(SavedFile().substr(3, 6), std::string("\xFF\xF7\x1A\x10\x03\x25"));
}

TEST_F(ColourSchemeTest, SavingWritesThirtyThreeBytes) {
  StartOn(false);
  SetColour(HighlightColour, ColourPair{2, 6});
  SaveColourFile();
  const std::string first = SavedFile();
  ASSERT_EQ(first.size(), 33u);
  EXPECT_EQ(first.substr(0, 3), std::string("Q\x02"
                                            "C"));
  EXPECT_EQ(first.substr(3, 4), std::string("\x0F\x00\x0A\x01", 4));
  EXPECT_EQ(first.substr(31, 2), std::string("\x02\x06"));
  SaveColourFile();
  EXPECT_EQ(SavedFile(), first);

  // Read back at the next start.
  StartOn(false);
  EXPECT_EQ(Entry(15), (Pair{2, 6}));
}

TEST_F(ColourSchemeTest, SavedOnColourIgnoredOnMonochrome) {
  StartOn(false);
  SaveColourFile();
  StartOn(true);
  ExpectDefaults(kMonochrome, "file of a colour display");
  SaveColourFile();
  // Saving on the monochrome display replaces the file it ignored, and the kind letter at offset 2
  // now names that display.
  EXPECT_EQ(SavedFile()[2], 'M');
  EXPECT_EQ(SavedFile().size(), 33u);
}

}  // namespace
}  // namespace qor::test
