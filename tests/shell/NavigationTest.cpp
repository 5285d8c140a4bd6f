// Link selection on the page, and following links into levels and back.
#include <gtest/gtest.h>

#include <string>

#include "base/Cp437.h"
#include "document/LinkTarget.h"
#include "document/Loader.h"
#include "pictures/CoverWindow.h"
#include "pictures/GifBuilder.h"
#include "pictures/GraphicsModes.h"
#include "pictures/PictureViewer.h"
#include "platform/Machine.h"
#include "platform/Processes.h"
#include "platform/machine/GraphicsLibrary.h"
#include "shell/DocumentLoading.h"
#include "shell/MainLoop.h"
#include "shell/PageViewerFixture.h"
#include "support/IndexBuilder.h"
#include "support/MemoryProcessRunner.h"

namespace qor::test {
namespace {

using SelectionTest = ReadingTest;

TEST_F(SelectionTest, TabWrapsToTheFirstAndShiftTabToTheLast) {
  NumberedLines(5);
  Link* a = AddReference(LineNumber(1), 0, 1);
  Link* b = AddReference(LineNumber(3), 0, 1);
  Link* c = AddReference(LineNumber(5), 0, 1);
  // NumberedLines drew the page before the links existed, so it is drawn again once they are in
  // place.
  RedrawPage();
  SelectNextLink();  // nothing selected: the first
  EXPECT_EQ(Selected(), a);
  SelectNextLink();
  EXPECT_EQ(Selected(), b);
  SelectNextLink();
  EXPECT_EQ(Selected(), c);
  SelectNextLink();
  EXPECT_EQ(Selected(), a);
  SelectPreviousLink();  // on the first: the last
  EXPECT_EQ(Selected(), c);
  SelectPreviousLink();
  EXPECT_EQ(Selected(), b);
  // Clears the selection that the steps above left on b; otherwise the next call would move from b
  // to a and not reach the case of no selection.
  ResetLinkCursor();
  SelectPreviousLink();  // nothing selected: the last
  EXPECT_EQ(Selected(), c);
}

TEST_F(SelectionTest, TwoReferencesInOneRowAndAnchorsSkipped) {
  NumberedLines(2);
  // Flags of 0 leave out the reference bit, which makes this an anchor. The row then holds anchor
  // 0, reference 10, anchor 20, reference 30, and stepping may stop at columns 10 and 30 alone.
  AddLink(LineNumber(1), 0, "anchor", "", 0, 2);
  Link* left = AddReference(LineNumber(1), 10, 2);
  AddLink(LineNumber(1), 0, "anchor2", "", 20, 2);
  Link* right = AddReference(LineNumber(1), 30, 2);
  RedrawPage();
  SelectNextLink();
  EXPECT_EQ(Selected(), left);
  SelectNextLink();
  EXPECT_EQ(Selected(), right);
  SelectPreviousLink();
  EXPECT_EQ(Selected(), left);
  EXPECT_EQ(TheLinkCursor().row, 1);
}

TEST_F(SelectionTest, SelectionStopsAtTheFirstEmptyRow) {
  NumberedLines(30);
  LineNumber(4)->sectionBreak = true;
  Link* a = AddReference(LineNumber(2), 0, 1);
  AddReference(LineNumber(6), 0, 1);  // beyond the section: not on the page
  RedrawPage();
  SelectNextLink();
  EXPECT_EQ(Selected(), a);
  SelectNextLink();
  EXPECT_EQ(Selected(), a);
  SelectPreviousLink();
  EXPECT_EQ(Selected(), a);
}

TEST_F(SelectionTest, PageWithoutReferencesSelectsNothing) {
  NumberedLines(3);
  AddLink(LineNumber(2), 0, "only an anchor", "", 0, 5);
  RedrawPage();
  SelectNextLink();
  SelectPreviousLink();
  EXPECT_FALSE(TheLinkCursor().selected);
  // Column 2 of row 2 lies inside the anchor, which covers columns 0 to 5, so a hit on an anchor
  // counts as no hit.
  EXPECT_FALSE(SelectLinkAt(2, 2));
}

// The result is true just when the link hit was already selected. A miss and a first hit both give
// false, so the selection has to be checked beside the result to tell them apart.
TEST_F(SelectionTest, SelectLinkAtReportsASecondHit) {
  NumberedLines(2);
  Link* a = AddReference(LineNumber(2), 10, 4);
  Link* b = AddReference(LineNumber(2), 20, 0);
  RedrawPage();
  EXPECT_FALSE(SelectLinkAt(9, 2));
  EXPECT_FALSE(TheLinkCursor().selected);
  // The extent counts the cells after the first one: column 10 with extent 4 covers 10 to 14, so
  // 14 still hits and 9 misses. An extent of 0, as for b, is a single cell.
  EXPECT_FALSE(SelectLinkAt(14, 2));
  EXPECT_EQ(Selected(), a);
  EXPECT_TRUE(SelectLinkAt(10, 2));
  EXPECT_FALSE(SelectLinkAt(20, 2));
  EXPECT_EQ(Selected(), b);
  EXPECT_FALSE(SelectLinkAt(20, 1));  // no link there: the selection stays
  EXPECT_FALSE(SelectLinkAt(0, 7));   // empty row
  EXPECT_EQ(Selected(), b);
}

TEST_F(SelectionTest, MovingTheSelectionUnpaintsTheOldLink) {
  NumberedLines(2);
  AddReference(LineNumber(1), 0, 2);
  AddReference(LineNumber(2), 5, 0);
  RedrawPage();
  SelectNextLink();
  // Page row 1 is screen row 3. Extent 2 paints columns 0 to 2, and column 3 must keep the plain
  // text colour.
  EXPECT_EQ(AttributeAt(0, 3), TheColourScheme().selectedLinkAttribute);
  EXPECT_EQ(AttributeAt(2, 3), TheColourScheme().selectedLinkAttribute);
  EXPECT_EQ(AttributeAt(3, 3), Colour(TextColour).Attribute());
  SelectNextLink();
  // The old link goes back to the link colour, not to the text colour, while the new one on screen
  // row 4 takes the selected colour.
  EXPECT_EQ(AttributeAt(0, 3), TheColourScheme().linkAttribute);
  EXPECT_EQ(AttributeAt(5, 4), TheColourScheme().selectedLinkAttribute);
  EXPECT_EQ(TheLinkCursor().paintAttribute, TheColourScheme().selectedLinkAttribute);
}

struct SplitCase {
  std::string target;
  std::string path, arguments;
};

TEST(SplitTargetTest, PathAndArguments) {
  const SplitCase cases[] = {
      {"PROG.BAT ARG1 ARG2", "PROG.BAT", "ARG1 ARG2"},
      {"TEXT.ZXT", "TEXT.ZXT", ""},
      {"", "", ""},
      {" LEADING", "", "LEADING"},
      {"PROG.EXE ", "PROG.EXE", ""},
      {std::string(50, 'A') + "B", std::string(50, 'A') + "B", ""},
  };
  for (const auto& c : cases) {
    // Rebuilds the fixed-size field of a link: zeros fill the rest, and a target as long as the
    // field would have no zero behind it. The view is therefore made with the full field size and
    // not by searching for an end.
    char field[kTargetSize] = {};
    for (size_t i = 0; i < c.target.size() && i < kTargetSize; ++i) field[i] = c.target[i];
    std::string path, arguments;
    SplitTarget(HeldTarget(std::string_view(field, kTargetSize)), path, arguments);
    EXPECT_EQ(path, c.path) << "target '" << c.target << "'";
    EXPECT_EQ(arguments, c.arguments) << "target '" << c.target << "'";
  }
}

// Documents as files: text and link index, so that loads go through the loader.
struct FileDocument {
  std::string text;
  test::IndexBuilder index;
  // Adds a text line and opens its index group, so text and index stay in step. Calls to Link
  // belong between Line and the matching EndLine, which closes the group.
  void Line(const std::string& line, uint16_t lineFlags = 0) {
    text += line + "\r\n";
    index.Group(lineFlags);
  }
  void Link(uint16_t flags, const std::string& label, const std::string& target, uint8_t column, uint8_t extent) {
    index.Link(flags, label, target, column, extent);
  }
  void EndLine() { index.End(); }
};

class LevelTest : public ReadingTest {
 protected:
  // Removes any earlier text and index of that name first, so a test can also call it midway to
  // replace a document while the viewer has it open.
  void AddDocument(const std::string& name, const FileDocument& doc) {
    machine.files.Remove("/" + name);
    machine.files.Remove("/" + IndexFileNameFor(name));
    machine.files.AddFile("/" + name, doc.text);
    machine.files.AddFile("/" + IndexFileNameFor(name), doc.index.bytes);
  }
  // Leaves the first reference of the first page selected, if there is one, so a test can call
  // ActivateLink straight afterwards.
  void Open(const std::string& name) {
    SetTextFile(name);
    LoadDocument(PageRedraw::kAfterLoading);
    SelectNextLink();
  }
  // A document of n lines "NAME k", with extra links placed by the caller.
  static FileDocument Numbered(const std::string& name, int n) {
    FileDocument d;
    for (int i = 1; i <= n; ++i) {
      d.Line(name + " " + std::to_string(i));
      d.EndLine();
    }
    return d;
  }
  // The length is bounded by the row width because a line that fills all its cells has no
  // terminating zero.
  static std::string TopText() {
    return std::string(TheDocument().topLine->text, strnlen(TheDocument().topLine->text, kLineCells));
  }
  // Queues the check and the key for the box that a later call opens, so it must come before that
  // call. Without the queued key nothing here would dismiss the box. The text is captured by value
  // because the check runs after this function has returned.
  void ExpectMessageThenKey(const std::string& utf8) {
    machine.console.Check([this, utf8] { EXPECT_TRUE(machine.ScreenContains(utf8)) << machine.ScreenDump(); });
    machine.console.Key(13);
  }
};

// A: 40 lines; line 30 has a reference to anchor "Ziel" on line 3 of the same text.
FileDocument SameDocumentText() {
  FileDocument d;
  for (int i = 1; i <= 40; ++i) {
    d.Line("A " + std::to_string(i));
    if (i == 3) d.Link(0x0000, "Ziel", "", 0, 2);
    if (i == 30) d.Link(0x0003, "Ziel", "", 0, 3);
    d.EndLine();
  }
  return d;
}

TEST_F(LevelTest, SameDocumentReferenceAndBackWithoutReading) {
  AddDocument("A.ZXT", SameDocumentText());
  Open("A.ZXT");
  ScrollEnd();  // lines 21..40: line 30 on row 10
  // Columns 0 to 3 belong to the link. False is the result of a first hit, so the link was not
  // selected before.
  ASSERT_FALSE(SelectLinkAt(1, 10));
  ActivateLink();
  EXPECT_EQ(TopText(), "A 3");
  EXPECT_EQ(TheNavigationState().levelDepth, 1);
  // The level number ends at column 38, with its caption behind it. Back on the main level the
  // caption starts at column 36 instead.
  EXPECT_EQ(ScreenRow(1).substr(34, 12), "    1. Ebene");
  // The jump leaves the selection of the first link as a request, and no main loop runs here to
  // carry it out.
  EXPECT_TRUE(TheMainState().selectFirstLinkPending);

  // The file changes on disk; going back must not read it.
  FileDocument changed = Numbered("B", 40);
  // Had GoBack read the file again, the page would show lines of B. Seeing "A 21" afterwards
  // proves that the lines in memory were kept.
  AddDocument("A.ZXT", changed);
  GoBack();
  EXPECT_EQ(TopText(), "A 21");
  EXPECT_EQ(TheNavigationState().levelDepth, 0);
  ASSERT_TRUE(TheLinkCursor().selected);
  EXPECT_EQ(TheLinkCursor().row, 10);
  EXPECT_EQ(TheNavigationState().levelList, nullptr);
  EXPECT_EQ(ScreenRow(1).substr(36), Cp437("Haupttext").view());
}

TEST_F(LevelTest, OtherTextWithMissingAnchorShowsItsFirstLine) {
  FileDocument a;
  a.Line("nach B");
  // The target is in lower case while the loader's name is expected as "B.ZXT", so following a
  // link also turns the name into capitals.
  a.Link(0x0001, "fehlt", "b.zxt", 5, 0);
  a.EndLine();
  AddDocument("A.ZXT", a);
  AddDocument("B.ZXT", Numbered("B", 30));
  Open("A.ZXT");
  ActivateLink();
  EXPECT_EQ(TheLoaderState().textFileName, "B.ZXT");
  // An anchor that is not found is no error: the text opens at its first line and the level still
  // counts.
  EXPECT_EQ(TopText(), "B 1");
  EXPECT_EQ(CharAt(38, 1), '1');
  EXPECT_EQ(ScreenRow(1).substr(39), ". Ebene");
}

TEST_F(LevelTest, GoBackReloadsAndRestoresPageAndSelection) {
  FileDocument a;
  for (int i = 1; i <= 50; ++i) {
    a.Line("A " + std::to_string(i));
    if (i == 45) {
      a.Link(0x0001, "x", "B.ZXT", 0, 0);
      a.Link(0x0001, "Mitte", "B.ZXT", 4, 1);
    }
    a.EndLine();
  }
  FileDocument b;
  for (int i = 1; i <= 30; ++i) {
    b.Line("B " + std::to_string(i));
    if (i == 12) b.Link(0x0000, "Mitte", "", 0, 1);
    b.EndLine();
  }
  AddDocument("A.ZXT", a);
  AddDocument("B.ZXT", b);
  Open("A.ZXT");
  PageDown();  // lines 21..40
  LineDown();
  LineDown();
  LineDown();
  LineDown();
  LineDown();  // 26..45: line 45 on row 20
  ASSERT_FALSE(SelectLinkAt(4, 20));
  ActivateLink();
  // The anchor's line goes to the top even though only 19 lines, 12 to 30, are left for a page of
  // 20.
  EXPECT_EQ(TopText(), "B 12");
  GoBack();
  EXPECT_EQ(TheLoaderState().textFileName, "A.ZXT");
  EXPECT_EQ(TopText(), "A 26");
  ASSERT_TRUE(TheLinkCursor().selected);
  EXPECT_EQ(TheLinkCursor().link->column, 4);
  EXPECT_EQ(TheLinkCursor().row, 20);
  // Page row 20 is screen row 22. The colour shows that the restored selection was painted as well
  // as recorded.
  EXPECT_EQ(AttributeAt(4, 22), TheColourScheme().selectedLinkAttribute);
}

TEST_F(LevelTest, ReloadedShorterTextStopsAtItsLastLine) {
  FileDocument b;
  b.Line("zurueck");
  b.EndLine();
  AddDocument("B.ZXT", b);
  // A link on line 50 to B.
  FileDocument withLink;
  for (int i = 1; i <= 60; ++i) {
    withLink.Line("A " + std::to_string(i));
    if (i == 50) withLink.Link(0x0001, "", "B.ZXT", 0, 1);
    withLink.EndLine();
  }
  AddDocument("A.ZXT", withLink);
  Open("A.ZXT");
  ScrollEnd();  // 41..60: line 50 on row 10
  SelectLinkAt(0, 10);
  ActivateLink();
  // The level must exist before the file is replaced, or GoBack would have nothing to return to
  // and the test would prove nothing about reloading.
  ASSERT_EQ(TheNavigationState().levelDepth, 1);
  AddDocument("A.ZXT", Numbered("A", 7));
  GoBack();
  EXPECT_EQ(TopText(), "A 7");
  EXPECT_FALSE(TheLinkCursor().selected);
}

// The failed load must leave everything as it was: no level is added, the loader keeps the old
// name, and the box is gone from the screen after the key.
TEST_F(LevelTest, MissingTargetFileShowsAMessageAndAddsNoLevel) {
  FileDocument a;
  a.Line("kaputt");
  a.Link(0x0001, "", "FEHLT.ZXT", 0, 5);
  a.EndLine();
  AddDocument("A.ZXT", a);
  Open("A.ZXT");
  ExpectMessageThenKey("Datei nicht gefunden");
  ActivateLink();
  EXPECT_EQ(TheNavigationState().levelDepth, 0);
  EXPECT_EQ(TheLoaderState().textFileName, "A.ZXT");
  EXPECT_EQ(ScreenRow(11).find("Datei nicht gefunden"), std::string::npos) << "the box is closed";
}

TEST_F(LevelTest, AnUnreadableTextOrIndexShowsAMessageAndKeepsThePage) {
  // One round makes the text unreadable, the other its index. Either failure alone must stop the
  // jump.
  for (const char* unreadable : {"/B.ZXT", "/B.QDA"}) {
    SCOPED_TRACE(unreadable);
    FileDocument a;
    a.Line("nach B");
    a.Link(0x0001, "", "B.ZXT", 5, 1);
    a.EndLine();
    AddDocument("A.ZXT", a);
    AddDocument("B.ZXT", Numbered("B", 3));
    machine.files.SetReadable(unreadable, false);
    Open("A.ZXT");
    machine.console.Check([&] {
      EXPECT_TRUE(machine.ScreenContains("Datei kann nicht gelesen werden")) << machine.ScreenDump();
      // Adding 1 skips the leading slash, so "/B.QDA" is looked for as "B.QDA".
      EXPECT_TRUE(machine.ScreenContains(std::string(unreadable + 1))) << "the message names the file";
    });
    machine.console.Key(13);
    ActivateLink();
    EXPECT_EQ(TheNavigationState().levelDepth, 0) << "no level was pushed";
    EXPECT_EQ(TheLoaderState().textFileName, "A.ZXT");
    EXPECT_EQ(TopText(), "nach B") << "the page stays";
    EXPECT_TRUE(TheLinkCursor().selected);
    EXPECT_EQ(ScreenRow(3).substr(0, 6), "nach B");
    // The machine is shared by both rounds, so the file is made readable again; the second round
    // then has one unreadable file, not two.
    machine.files.SetReadable(unreadable, true);
  }
}

// An empty target on a link to another text does not mean the current text. It takes the same path
// as a name that does not exist.
TEST_F(LevelTest, EmptyTargetOfAnotherTextIsAMissingFile) {
  FileDocument a;
  a.Line("leer");
  a.Link(0x0001, "", "", 0, 3);
  a.EndLine();
  AddDocument("A.ZXT", a);
  Open("A.ZXT");
  ExpectMessageThenKey("Datei nicht gefunden");
  ActivateLink();
  EXPECT_EQ(TheNavigationState().levelDepth, 0);
}

// "&Ende" raises the exit request and adds no level. "&ende" differs in one letter's case and is
// followed as an ordinary reference in the same text; its anchor does not exist, yet a level is
// added.
TEST_F(LevelTest, ExitLabelRequestsTheQuestionOnlyWhenExact) {
  FileDocument a;
  a.Line("Ende ende");
  a.Link(0x0003, "&Ende", "", 0, 3);
  a.Link(0x0003, "&ende", "", 5, 3);
  a.EndLine();
  AddDocument("A.ZXT", a);
  Open("A.ZXT");
  ActivateLink();
  EXPECT_TRUE(TheMainState().exitRequested);
  EXPECT_EQ(TheNavigationState().levelDepth, 0);
  // The request stays set until it is cancelled, so without this the check after the second link
  // would see the first link's request.
  CancelExitRequest();
  SelectLinkAt(5, 1);
  ActivateLink();
  EXPECT_FALSE(TheMainState().exitRequested);
  EXPECT_EQ(TheNavigationState().levelDepth, 1);
}

TEST_F(LevelTest, PictureThatCannotBeShownAddsNoLevel) {
  FileDocument a;
  a.Line("Bild");
  a.Link(0x0001, "", "BILD.GIF", 0, 3);
  a.EndLine();
  AddDocument("A.ZXT", a);
  // The file exists, so the jump gets past the search for the file and fails on the contents.
  machine.files.AddFile("/BILD.GIF", std::string("not a picture"));
  Open("A.ZXT");
  // An adapter message may come first; the picture message must come.
  bool seen = false;
  // Provides a check and a key for each of up to two boxes. The flag keeps a hit from either
  // round, so the order of the messages does not matter.
  for (int i = 0; i < 2; ++i) {
    machine.console.Check([this, &seen] {
      seen = seen || (machine.ScreenContains("GIF Bild ist nicht in Ordnung") &&
                      machine.ScreenContains("oder fehlende VGA Karte."));
    });
    machine.console.Key(13);
  }
  ActivateLink();
  EXPECT_TRUE(seen) << machine.ScreenDump();
  EXPECT_EQ(TheNavigationState().levelDepth, 0);
  EXPECT_EQ(TheLoaderState().textFileName, "A.ZXT");
}

TEST_F(LevelTest, PictureLevelAndBackToTheSamePage) {
  // The adapter is chosen before detection runs, and both come before the link is followed, so
  // that the picture can be shown at all.
  SetGraphicsAdapter(AdapterType::kVga);
  DetectAdapter();
  OpenCoverWindow();
  GifShape layout;
  layout.width = layout.screenWidth = 640;
  layout.height = layout.screenHeight = 480;
  const Bytes gif = MakeGif(layout, Pattern(640, 480, 16));
  machine.files.AddFile("/BILD.GIF", std::vector<uint8_t>(gif.begin(), gif.end()));
  FileDocument a;
  for (int i = 1; i <= 30; ++i) {
    a.Line("A " + std::to_string(i));
    if (i == 28) a.Link(0x0001, "", "bild.gif", 3, 3);
    a.EndLine();
  }
  AddDocument("A.ZXT", a);
  Open("A.ZXT");
  ScrollEnd();  // 11..30: line 28 on row 18
  // The link covers columns 3 to 6 and column 4 lies inside it, so a hit need not be on the link's
  // first cell.
  ASSERT_FALSE(SelectLinkAt(4, 18));
  ActivateLink();
  ASSERT_TRUE(ThePictureState().pictureActive);
  EXPECT_EQ(TheNavigationState().levelDepth, 1);
  EXPECT_STREQ(ThePictureState().pictureFileName, "BILD.GIF");
  ASSERT_NE(TheNavigationState().levelList, nullptr);
  // The record describes the place that was left, here a text page, and not the picture now on the
  // screen.
  EXPECT_FALSE(TheNavigationState().levelList->wasPicture);
  GoBack();
  EXPECT_FALSE(ThePictureState().pictureActive);
  EXPECT_EQ(TheNavigationState().levelDepth, 0);
  EXPECT_EQ(TopText(), "A 11");
  ASSERT_TRUE(TheLinkCursor().selected);
  EXPECT_EQ(TheLinkCursor().row, 18);
  // Reads the screen itself: the text page must be drawn again after graphics mode, not just be
  // right in the document's state.
  EXPECT_EQ(PageRow(18), "A 28");
}

// A hot-area file: pixel-placed areas leading to texts, then the colour words.
std::string HotAreaFile(const std::vector<std::string>& targets) {
  std::string b = "M\x01";
  // Writes the low byte first: 110 becomes 0x6E, 0x00. Zero bytes are appended as characters, so
  // they stay in the string.
  auto word = [&b](uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
  };
  for (size_t i = 0; i < targets.size(); ++i) {
    word(0x0001);
    b += '\0';  // no label
    // The length takes one byte and the characters follow without a terminator, so a target here
    // must stay below 256 bytes.
    b += static_cast<char>(targets[i].size());
    b += targets[i];
    b += '\0';  // no caption
    b += '\0';  // pixel placement
    word(0);
    word(0);
    // Areas stand 100 pixels apart and span 50: the first runs from x 10 to 60, the second from
    // 110 to 160, so they do not overlap.
    const uint16_t left = static_cast<uint16_t>(10 + 100 * i);
    word(left);
    word(10);
    word(static_cast<uint16_t>(left + 50));
    word(60);
    // The mark after an area tells whether another follows: '+' between areas and '#' after the
    // last.
    b += i + 1 == targets.size() ? '#' : '+';
  }
  for (int i = 0; i < 4; ++i) word(15);
  return b;
}

// Tests start one level deep, with the picture on the screen and text A recorded beneath it. A hot
// area then leads to a second level, so the way back passes through a picture.
class PictureLevelTest : public LevelTest {
 protected:
  // Text A links to a picture whose two areas lead to texts B and C.
  void ShowPictureFromText() {
    SetGraphicsAdapter(AdapterType::kVga);
    DetectAdapter();
    OpenCoverWindow();
    GifShape layout;
    const Bytes gif = MakeGif(layout, Pattern(640, 480, 16));
    machine.files.AddFile("/BILD.GIF", std::vector<uint8_t>(gif.begin(), gif.end()));
    machine.files.AddFile("/BILD.QDA", HotAreaFile({"B.ZXT", "C.ZXT"}));
    FileDocument a;
    a.Line("Bild");
    a.Link(0x0001, "", "BILD.GIF", 0, 3);
    a.EndLine();
    AddDocument("A.ZXT", a);
    AddDocument("B.ZXT", Numbered("B", 3));
    AddDocument("C.ZXT", Numbered("C", 3));
    Open("A.ZXT");
    // With the text page showing, this follows the selected link. Once the picture is active, the
    // same call follows the current hot area.
    ActivateLink();
  }
};

// A text that is missing leaves the old page to fall back on, but here the picture to return to is
// itself gone. GoBack shows the message and then throws ProgramEnded, which is caught so that both
// facts can be checked.
TEST_F(PictureLevelTest, PictureThatIsGoneOnTheWayBackEndsTheProgram) {
  ShowPictureFromText();
  ASSERT_TRUE(ThePictureState().pictureActive);
  ActivateLink();  // the first area: text B
  ASSERT_EQ(TheLoaderState().textFileName, "B.ZXT");
  machine.files.Remove("/BILD.GIF");
  bool seen = false;
  machine.console.Check([&] { seen = machine.ScreenContains("GIF Bild ist nicht in Ordnung"); });
  machine.console.Key(13);
  bool ended = false;
  try {
    GoBack();
  } catch (const ProgramEnded&) {
    ended = true;
  }
  EXPECT_TRUE(seen) << machine.ScreenDump();
  EXPECT_TRUE(ended);
}

TEST_F(PictureLevelTest, HotAreaLeadsToATextAndBackToTheSameArea) {
  ShowPictureFromText();
  ASSERT_TRUE(ThePictureState().pictureActive);
  ASSERT_TRUE(ThePictureState().hotAreasLoaded);
  SelectNextHotArea();  // the second area, which is not where a fresh picture starts
  ASSERT_NE(ThePictureState().currentHotArea, nullptr);
  // Copied while the area is current, because the next jump leaves the picture and its areas.
  const std::string chosen = ThePictureState().currentHotArea->target;
  const uint16_t index = CurrentHotAreaIndex();
  ASSERT_EQ(index, 2);
  EXPECT_EQ(chosen, "C.ZXT");
  ActivateLink();
  EXPECT_FALSE(ThePictureState().pictureActive);
  // Text A to the picture is the first level, the picture to C the second. Each GoBack below takes
  // off one.
  EXPECT_EQ(TheNavigationState().levelDepth, 2);
  EXPECT_EQ(TheLoaderState().textFileName, chosen);
  EXPECT_EQ(TopText(), chosen.substr(0, 1) + " 1");
  GoBack();
  ASSERT_TRUE(ThePictureState().pictureActive);
  EXPECT_EQ(TheNavigationState().levelDepth, 1);
  // Indexes count from 1 and a fresh picture starts at 1, so finding 2 again shows that the area
  // was restored.
  EXPECT_EQ(CurrentHotAreaIndex(), index);
  GoBack();
  EXPECT_FALSE(ThePictureState().pictureActive);
  EXPECT_EQ(TheNavigationState().levelDepth, 0);
  EXPECT_EQ(TopText(), "Bild");
  EXPECT_TRUE(TheLinkCursor().selected);
}

TEST_F(LevelTest, ProgramLinkRunsAndComesBackToTheSamePlace) {
  FileDocument a;
  for (int i = 1; i <= 30; ++i) {
    a.Line("A " + std::to_string(i));
    if (i == 25) a.Link(0x0005, "", "PROG.EXE EINS ZWEI", 2, 3);
    a.EndLine();
  }
  AddDocument("A.ZXT", a);
  machine.files.AddFile("/PROG.EXE", std::string("x"));
  MemoryProcessRunner runner;
  // The runner is a local object, so it has to be uninstalled before the test returns. The same
  // holds for the test of a program that cannot start.
  InstallProcessRunner(&runner);
  Open("A.ZXT");
  ScrollEnd();  // 11..30: line 25 on row 15
  ASSERT_FALSE(SelectLinkAt(3, 15));
  // The message stands over the program's output; only once it is
  // dismissed does the program's own screen come back.
  machine.console.Check([this] {
    EXPECT_EQ(machine.console.resumesOverOutput, 1);
    EXPECT_EQ(machine.console.resumes, 0);
  });
  ExpectMessageThenKey("Das Programm wurde beendet");
  ActivateLink();
  EXPECT_EQ(machine.console.resumes, 1);
  InstallProcessRunner(nullptr);
  ASSERT_EQ(runner.runs.size(), 1u);
  // The path gets the root in front, and the argument text "EINS ZWEI" arrives as two separate
  // words.
  EXPECT_EQ(runner.runs[0], (std::vector<std::string>{"/PROG.EXE", "EINS", "ZWEI"}));
  // Running a program adds no level; the page is rebuilt in place with its position and selection.
  EXPECT_EQ(TheNavigationState().levelDepth, 0);
  EXPECT_EQ(TopText(), "A 11");
  ASSERT_TRUE(TheLinkCursor().selected);
  EXPECT_EQ(TheLinkCursor().row, 15);
  EXPECT_EQ(TheLinkCursor().link->column, 2);
  EXPECT_EQ(PageRow(15), "A 25");
  EXPECT_TRUE(TheScreenLayout().built);
}

TEST_F(LevelTest, ProgramThatCannotStartIsReported) {
  FileDocument a;
  a.Line("Programm");
  a.Link(0x0005, "", "PROG.EXE", 0, 3);
  a.EndLine();
  AddDocument("A.ZXT", a);
  // The program file exists, so the message comes from the runner's failed start and not from a
  // missing file.
  machine.files.AddFile("/PROG.EXE", std::string("x"));
  MemoryProcessRunner runner;
  runner.result = kCannotStart;
  InstallProcessRunner(&runner);
  Open("A.ZXT");
  ExpectMessageThenKey("Konnte das Programm nicht starten. Sorry !");
  ActivateLink();
  InstallProcessRunner(nullptr);
  EXPECT_EQ(TheNavigationState().levelDepth, 0);
  EXPECT_EQ(TopText(), "Programm");
}

class LevelListTest : public ReadingTest {
 protected:
  // Writes the active link by hand, without any document jump. The column serves as a tag for each
  // record and starts at 0 again on every call.
  void Push(int times) {
    for (int i = 0; i < times; ++i) {
      *TheNavigationState().activeLink = Link{};
      TheNavigationState().activeLink->column = static_cast<uint8_t>(i);
      PushLevel();
    }
  }
  // Follows the list from its head, which is the oldest level; the newest is at the end.
  static std::vector<int> Columns() {
    std::vector<int> columns;
    for (Level* l = TheNavigationState().levelList; l; l = l->next) columns.push_back(l->linkColumn);
    return columns;
  }
};

TEST_F(LevelListTest, PushPopAndClear) {
  NumberedLines(30);
  LineDown();
  LineDown();
  Push(3);
  EXPECT_EQ(TheNavigationState().levelDepth, 3);
  EXPECT_EQ(Columns(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(TheNavigationState().levelList->position, 3);
  Level* top = PopLevel();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->linkColumn, 2);
  // PopLevel unlinks the newest record and hands it over, so the caller has to delete it.
  delete top;
  EXPECT_EQ(Columns(), (std::vector<int>{0, 1}));
  ClearLevels();
  EXPECT_EQ(TheNavigationState().levelDepth, 0);
  EXPECT_EQ(TheNavigationState().levelList, nullptr);
  EXPECT_EQ(PopLevel(), nullptr);
}

TEST_F(LevelListTest, CompactLevelsMovesEachRecordOnce) {
  Push(3);
  Level* before = TheNavigationState().levelList;
  CompactLevels();
  EXPECT_EQ(Columns(), (std::vector<int>{0, 1, 2}));
  for (Level* l = TheNavigationState().levelList; l; l = l->next) EXPECT_TRUE(l->relocated);
  // Compares addresses alone and does not look through the old pointer, since the record has moved
  // away from there.
  EXPECT_NE(TheNavigationState().levelList, before);
  Push(1);
  Level* moved = TheNavigationState().levelList;
  CompactLevels();
  EXPECT_EQ(TheNavigationState().levelList, moved) << "a relocated record stays where it is";
  // The last 0 comes from the second Push, which tags from 0 again. Only that record still had to
  // move; order and depth stay the same.
  EXPECT_EQ(Columns(), (std::vector<int>{0, 1, 2, 0}));
  for (Level* l = TheNavigationState().levelList; l; l = l->next) EXPECT_TRUE(l->relocated);
  EXPECT_EQ(TheNavigationState().levelDepth, 4);
}

TEST_F(LevelListTest, EscapeOnEmptyListDoesNotGoBack) {
  GoBack();  // nothing to return to: nothing happens
  // The depth must not drop below 0 when there is no level to take off.
  EXPECT_EQ(TheNavigationState().levelDepth, 0);
}

}  // namespace
}  // namespace qor::test
