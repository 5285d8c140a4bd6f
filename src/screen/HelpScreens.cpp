/*
 * Draws the two help pages and the info box from fixed texts at fixed window cells. Both displays
 * run the same way: they open a window over the screen as it is, write into it, wait in
 * WaitForKeyOrClick and close it again. Interrupt and Resume bracket this, so that the loop which
 * was reading keys gets its window and text cursor back. The mouse pointer is hidden while
 * something is drawn and shown while the display waits. ShowHelp also switches the F1 hook off for
 * its own run, and InstallHelpScreens makes it that hook.
 */
#include "screen/HelpScreens.h"

#include <string_view>

#include "platform/TextScreen.h"
#include "platform/machine/WindowService.h"
#include "screen/BoxWindow.h"
#include "screen/DrawBox.h"
#include "screen/Input.h"
#include "screen/PictureInterlude.h"
#include "settings/ColourScheme.h"
#include "settings/Settings.h"

namespace qor {

namespace {

constexpr auto kBanner = Cp437("QOR - Quorvane V 1.41");
constexpr auto kHelpMakerLine = Cp437(" - Hypertext-Betrachter im Terminal");
constexpr auto kHelpTitle1 = Cp437(" Hilfe 1 ");
constexpr auto kHelpTitle2 = Cp437(" Hilfe 2 ");
constexpr auto kKeyboardHeading = Cp437("Tastaturbelegung :");
constexpr auto kNextPage = Cp437("Taste : Hilfe 2");
constexpr auto kLinkSample = Cp437("Ein Verweis hat diese Farben :");
constexpr auto kSelectedSample = Cp437("Der angewählte Verweis hat diese Farben :");
constexpr auto kSampleWord = Cp437("Verweis");

struct KeyLine {
  std::string_view key;           // while the cursor keys scroll
  std::string_view selectingKey;  // while they select links; empty: the row is left out
  std::string_view meaning;
};

// Page 1, in order; the cursor-key row only when the cursor keys scroll,
// and the Left and Right rows with "/Auf" and "/Ab" when they select links.
constexpr auto kF1 = Cp437("F1");
constexpr auto kF1Meaning = Cp437("Dieses Fenster");
constexpr auto kCursor = Cp437("Cursor Auf/Ab");
constexpr auto kCursorMeaning = Cp437("Zeile nach oben/unten");
constexpr auto kPages = Cp437("PgUp/PgDn");
constexpr auto kPagesMeaning = Cp437("Seite nach oben/unten");
constexpr auto kHome = Cp437("Home");
constexpr auto kHomeMeaning = Cp437("Erste Zeile des Textes");
constexpr auto kEnd = Cp437("End");
constexpr auto kEndMeaning = Cp437("Letzte Zeile des Textes");
constexpr auto kLeft = Cp437("Links");
constexpr auto kLeftUp = Cp437("Links/Auf");
constexpr auto kLeftMeaning = Cp437("Vorherigen Verweis anwählen");
constexpr auto kRight = Cp437("Rechts");
constexpr auto kRightDown = Cp437("Rechts/Ab");
constexpr auto kRightMeaning = Cp437("Nächsten Verweis anwählen");
constexpr auto kEnter = Cp437("Enter/linke Maustaste");
constexpr auto kEnterMeaning = Cp437("Verweis aktivieren");
constexpr auto kEsc = Cp437("ESC/rechte Maustaste");
constexpr auto kEscMeaning = Cp437("Zur vorhergehenden Ebene zurück");
constexpr auto kSearch = Cp437("s,S");
constexpr auto kSearchMeaning = Cp437("Text suchen");
constexpr auto kAgain = Cp437("n,N");
constexpr auto kAgainMeaning = Cp437("Erneute Suche");

// Page 2: row, key, meaning.
struct CommandLine {
  // Given outright instead of counted, so that a gap can be left: row 12 stays blank between
  // printing in 11 and quitting in 13.
  int row;
  std::string_view key;
  std::string_view meaning;
};
constexpr auto kInfo = Cp437("i,I");
constexpr auto kInfoMeaning = Cp437("Zeigt das Info zum Programm an");
constexpr auto kLoad = Cp437("l,L");
constexpr auto kLoadMeaning = Cp437("Neue Datei laden");
constexpr auto kColours = Cp437("f,F");
constexpr auto kColoursMeaning = Cp437("Farbeinstellung ändern");
constexpr auto kSave = Cp437("g,G");
constexpr auto kSaveMeaning = Cp437("Farbeinstellung abspeichern");
constexpr auto kSetup = Cp437("a,A");
constexpr auto kSetupMeaning = Cp437("Allgemeine Konfiguration");
constexpr auto kPrint = Cp437("p,P");
constexpr auto kPrintMeaning = Cp437("Druckt die aktuelle Seite aus");
constexpr auto kQuit = Cp437("F10,e,E");
constexpr auto kQuitMeaning = Cp437("Beendet das Programm");

// The info box rows below the banner are ours: what this program is.
constexpr auto kInfoBanner = Cp437("QOR - Quorvane V 1.41 für Linux :");
constexpr auto kInfoRow4 = Cp437("Ein Betrachter für Hypertexte");
constexpr auto kInfoRow5 = Cp437("mit Verweisen, Bildern und");
constexpr auto kInfoRow6 = Cp437("Programmaufrufen im Terminal.");
constexpr auto kInfoRow7 = Cp437("Oberfläche in deutscher Sprache");
constexpr auto kInfoRow9 = Cp437("Sonderausgabe für Linux-Terminals");
constexpr auto kInfoRow11 = Cp437("Gebaut mit freien Werkzeugen :");
constexpr auto kInfoRow12 = Cp437("GNU g++, CMake, Ninja, GoogleTest");
constexpr auto kInfoFrame = Cp437("╒═╕││╘═╛");

void WriteAt(int x, int y, std::string_view text) {
  GotoXY(x, y);
  WriteString(text);
}

// Both displays open over whatever loop read the key: that loop's window
// and its text cursor are given back afterwards.
struct Interrupted {
  Window window;
  bool cursorShown;
};

// Has to run before the display opens its window, as OpenWindow makes the new one current. The
// cursor's state is read before CursorOff; the other way round Resume would take it for hidden.
Interrupted Interrupt() {
  const Interrupted was{CurrentWindow(), ActiveTextScreen().cursorVisible};
  CursorOff();
  return was;
}

void Resume(const Interrupted& was) {
  // With the old window gone there is nothing to return to, and the cursor stays off as well.
  if (!WindowIsOpen(was.window)) return;
  UseWindow(was.window);
  if (was.cursorShown) CursorOn();
}

// Leaves the colour of the selected link in force, which is why DrawPageTwo sets the window's
// colours anew.
void DrawPageOne(bool cursorKeysSelectLinks) {
  WriteAt(16, 2, kBanner);
  WriteString(kHelpMakerLine);
  WriteAt(29, 4, kKeyboardHeading);
  const KeyLine lines[] = {
      {kF1, kF1, kF1Meaning},
      {kCursor, {}, kCursorMeaning},
      {kPages, kPages, kPagesMeaning},
      {kHome, kHome, kHomeMeaning},
      {kEnd, kEnd, kEndMeaning},
      {kLeft, kLeftUp, kLeftMeaning},
      {kRight, kRightDown, kRightMeaning},
      {kEnter, kEnter, kEnterMeaning},
      {kEsc, kEsc, kEscMeaning},
      {kSearch, kSearch, kSearchMeaning},
      {kAgain, kAgain, kAgainMeaning},
  };
  // Counted as rows are written, so a left-out row leaves no gap. While the cursor keys scroll,
  // eleven rows fill 6 to 16 and the next-page line lands in 18; while they select links, ten rows
  // fill 6 to 15 and it lands in 17.
  int row = 6;
  for (const KeyLine& line : lines) {
    const std::string_view key = cursorKeysSelectLinks ? line.selectingKey : line.key;
    if (key.empty()) continue;
    WriteAt(7, row, key);
    WriteAt(35, row, ":");
    WriteAt(37, row, line.meaning);
    ++row;
  }
  WriteAt(7, row + 1, kNextPage);

  WriteAt(7, 20, kLinkSample);
  WriteAt(7, 21, kSelectedSample);
  UseColour(Colour(LinkColour));
  // A text in column 7 ends in column 6 + size, so 8 + size leaves one blank: the 30 characters of
  // the link sample fill columns 7 to 36 and the word starts in 38.
  WriteAt(8 + static_cast<int>(kLinkSample.size), 20, kSampleWord);
  UseColour(Colour(SelectedLinkColour));
  WriteAt(8 + static_cast<int>(kSelectedSample.size), 21, kSampleWord);
}

// Reuses the window of page 1: banner, heading and the link samples in rows 20 and 21 stay, and
// the rows between are replaced.
void DrawPageTwo(Window window, uint8_t foreground, uint8_t background) {
  SetTitle(window, kHelpTitle2, kTitleTopCentre);
  SetForeground(foreground);
  SetBackground(background);
  // Row 18 is the lowest that the next-page line of page 1 can reach.
  for (int row = 6; row <= 18; ++row) {
    GotoXY(7, row);
    ClrEol();
  }
  const CommandLine lines[] = {
      {6, kInfo, kInfoMeaning},  {7, kLoad, kLoadMeaning},    {8, kColours, kColoursMeaning},
      {9, kSave, kSaveMeaning},  {10, kSetup, kSetupMeaning}, {11, kPrint, kPrintMeaning},
      {13, kQuit, kQuitMeaning},
  };
  for (const CommandLine& line : lines) {
    WriteAt(28, line.row, ":");
    WriteAt(20, line.row, line.key);
    WriteAt(30, line.row, line.meaning);
  }
}

}  // namespace

void ShowHelp() {
  // F1 inside the pages does nothing, also when they are opened other than by the key.
  const bool hookWasEnabled = HelpHookEnabled();
  // When F1 opened the pages, ReadKey has switched the hook off already, so the value put back at
  // the end is off too and ReadKey switches it on afterwards. Called directly, the hook may still
  // be on here.
  SetHelpHookEnabled(false);
  const bool inPicture = InterludePictureActive();
  if (inPicture) InterludeLeave();
  const Interrupted interrupted = Interrupt();
  HideMouse();
  const bool mono = MonochromeDisplay();
  WindowDefinition d = FramedBox(1, 1, 78, 24, mono ? ColourPair{0, 7} : ColourPair{15, 2}, kSingleFrame);
  // On a colour display the frame lies on red, the pages on green.
  d.frameBackground = mono ? 7 : 4;
  Window window = OpenWindow(d);
  SetTitle(window, kHelpTitle1, kTitleTopCentre);
  DrawPageOne(TheSettings().cursorKeysSelectLinks);
  ShowMouse();
  WaitForKeyOrClick();
  HideMouse();
  DrawPageTwo(window, d.foreground, d.background);
  ShowMouse();
  WaitForKeyOrClick();
  HideMouse();
  CloseWindow(window);
  Resume(interrupted);
  ShowMouse();
  if (inPicture) InterludeResume();
  SetHelpHookEnabled(hookWasEnabled);
}

// Leaves the F1 hook as it is: with the hook enabled, F1 opens the help pages over the box. Their
// Resume gives the box its window back, and WaitForKeyOrClick does not take that F1 for an answer.
void ShowInfoBox() {
  const Interrupted interrupted = Interrupt();
  HideMouse();
  const bool mono = MonochromeDisplay();
  // Columns 19 to 61 are 43 and rows 6 to 18 are 13, the width and height DrawBox gets below, so
  // these numbers change together.
  Window window = OpenWindow(PlainBox(19, 6, 61, 18, mono ? ColourPair{0, 7} : ColourPair{15, 2}));
  WriteAt(3, 2, kInfoBanner);
  WriteAt(3, 4, kInfoRow4);
  WriteAt(3, 5, kInfoRow5);
  WriteAt(3, 6, kInfoRow6);
  WriteAt(3, 7, kInfoRow7);
  WriteAt(3, 9, kInfoRow9);
  WriteAt(3, 11, kInfoRow11);
  WriteAt(3, 12, kInfoRow12);
  // GotoXY clamps 0 and 44 to the outermost cells, so the box lies on the window's edge.
  DrawBox(0, 0, 43, 13, kInfoFrame);
  ShowMouse();
  WaitForKeyOrClick();
  HideMouse();
  CloseWindow(window);
  Resume(interrupted);
  ShowMouse();
}

void InstallHelpScreens() {
  SetHelpHook(ShowHelp);
  SetHelpHookEnabled(true);
}

}  // namespace qor
