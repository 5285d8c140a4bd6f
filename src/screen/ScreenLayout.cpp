/*
 * Builds and takes down the fixed stack of windows of the main text screen: the menu bar or a
 * title line on row 0, the info line on 1, the mouse bars on 2 and 23, and the text on 3 to 22. A
 * status line on row 24 goes with the title line. One shared record keeps the window handles and
 * the kind of top row, and TearDownScreen closes by that record.
 */
#include "screen/ScreenLayout.h"

#include <string_view>

#include "base/Cp437.h"
#include "base/ProgramState.h"
#include "platform/Machine.h"
#include "screen/BoxWindow.h"
#include "screen/Input.h"
#include "screen/MenuDefinitions.h"
#include "screen/MenuEngine.h"
#include "settings/ColourScheme.h"
#include "settings/Settings.h"

namespace qor {

namespace {

ScreenLayout layout;

// The banner of the title line: 28 cells, ending in a bar and a blank.
constexpr auto kBanner = Cp437(" QOR 1.41 - Quorvane      │ ");
static_assert(kBanner.size == 28);
// The 28 banner cells and 51 for the title make 79, one less than the 80 columns of the row.
constexpr int kTitleLimit = 51;

constexpr auto kLineUpLabel = Cp437("Mausklick : Zeile auf");
constexpr auto kPageUpLabel = Cp437("Mausklick : Seite auf");
constexpr auto kLineDownLabel = Cp437("Mausklick : Zeile ab");
constexpr auto kPageDownLabel = Cp437("Mausklick : Seite ab");
constexpr auto kLineShort = Cp437("Zeile");
constexpr auto kPageShort = Cp437("Seite");
constexpr char kArrowUp = 0x18;
constexpr char kArrowDown = 0x19;

Window OpenRow(int row, ColourEntry colour) { return OpenWindow(RowBox(row, Colour(colour))); }

void WriteAt(int column, std::string_view text) {
  GotoXY(column, 1);
  WriteString(text);
}

// In the bar's own window; the left half steps by lines, the right by pages.
void DrawMouseBar(char arrow) {
  // The arrows flank two halves whose middles are taken as columns 21 and 61. A label of 21
  // characters starts at 21 - 10 = 11 and ends at 31.
  for (int column : {4, 37, 44, 77}) WriteAt(column, std::string_view(&arrow, 1));
  if (TheSettings().mouseBarUnlabelled) {
    WriteAt(21 - static_cast<int>(kLineShort.size) / 2, kLineShort);
    WriteAt(61 - static_cast<int>(kPageShort.size) / 2, kPageShort);
    return;
  }
  const std::string_view line = arrow == kArrowUp ? kLineUpLabel.view() : kLineDownLabel.view();
  const std::string_view page = arrow == kArrowUp ? kPageUpLabel.view() : kPageDownLabel.view();
  WriteAt(21 - static_cast<int>(line.size()) / 2, line);
  WriteAt(61 - static_cast<int>(page.size()) / 2, page);
}

void CloseIfOpen(Window& window) {
  if (WindowIsOpen(window)) CloseWindow(window);
  window = kNoWindow;
}

}  // namespace

const ScreenLayout& TheScreenLayout() { return layout; }

void BuildScreen() {
  // A second build without a tear-down would leave the first stack open beneath.
  if (layout.built) TearDownScreen();
  HideMouse();
  DefineMenus(MainMenus());
  // Remembered because the setting may change while the screen stands, and TearDownScreen must
  // close what was really opened.
  layout.builtWithMenuBar = TheSettings().menuBarShown;
  if (layout.builtWithMenuBar) {
    OpenMenuBar();
  } else {
    SetMenuBarActive(false);
    layout.titleWindow = OpenRow(0, MenuColour);
    DrawTitleLine();
    layout.statusWindow = OpenRow(24, MenuColour);
    GotoXY(1, 1);
    WriteString(" ");
    WriteString(TheMenuEngineState().statusText);
  }
  layout.infoLineWindow = OpenRow(1, StatusColour);
  layout.upperMouseBar = OpenRow(2, BarColour);
  // Writes into the current window, so it has to come right after its row is opened.
  DrawMouseBar(kArrowUp);
  layout.lowerMouseBar = OpenRow(23, BarColour);
  DrawMouseBar(kArrowDown);
  // Opened last, so that the text window is the current one when the screen is ready.
  layout.textWindow = OpenWindow(PlainBox(0, 3, 79, 22, Colour(TextColour)));
  layout.built = true;
  layout.scrollIndicatorShown = false;
  ShowMouse();
}

void TearDownScreen() {
  if (!layout.built) return;
  HideMouse();
  CloseIfOpen(layout.textWindow);
  CloseIfOpen(layout.upperMouseBar);
  CloseIfOpen(layout.lowerMouseBar);
  CloseIfOpen(layout.infoLineWindow);
  if (layout.builtWithMenuBar) {
    CloseMenuBar();
  } else {
    CloseIfOpen(layout.titleWindow);
    CloseIfOpen(layout.statusWindow);
  }
  layout.built = false;
  ShowMouse();
  layout.scrollIndicatorShown = false;
}

void SetScrollIndicatorShown(bool shown) { layout.scrollIndicatorShown = shown; }

void DrawTitleLine() {
  if (!WindowIsOpen(layout.titleWindow)) return;
  const Window previous = CurrentWindow();
  HideMouse();
  UseWindow(layout.titleWindow);
  GotoXY(1, 1);
  // Wipes the row first; otherwise a shorter title would leave the tail of the old one.
  ClrEol();
  WriteString(kBanner);
  WriteString(TheSettings().TitleText(), kTitleLimit);
  UseWindowIfOpen(previous);
  ShowMouse();
}

// Only forgets the record and makes no call to close the windows; that is the work of
// TearDownScreen.
void ResetScreenLayout() { layout = ScreenLayout{}; }
namespace {
const StateReset screenLayoutReset(StateFloor::kScreen, ResetScreenLayout);
}  // namespace

}  // namespace qor
