// Terminal events as the polls a PC keyboard and mouse driver gave, and the
// renderer settings the environment calls for.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/terminal/TerminalConsole.h"
#include "platform/terminal/TerminalKeyMap.h"

namespace qor {
namespace {

// Writes a poll as one line of text, so that the tables below can list expected polls as strings
// and a failure shows both sides readably. The shift state comes first, then the key, the wheel
// mark and the mouse, each left out when the poll has none. The paste mark and the place inside a
// cell aren't written, so tests that need them look at the frame itself.
std::string Describe(const PollFrame& f) {
  char b[96];
  std::string s;
  std::snprintf(b, sizeof b, "shift %02X", f.shiftState);
  s = b;
  if (f.keyCount == 1) {
    std::snprintf(b, sizeof b, " key %02X", f.keyBytes[0]);
    s += b;
  } else if (f.keyCount == 2) {
    std::snprintf(b, sizeof b, " key 0 %02X", f.keyBytes[1]);
    s += b;
  }
  if (f.fromWheel) s += " wheel";
  if (f.mouseValid) {
    std::snprintf(b, sizeof b, " mouse %d,%d buttons %d", f.cellX, f.cellY, f.buttons);
    s += b;
  }
  return s;
}

// A key with a character is given by that and scan code 0, as in Key('a', 0); an extended key by
// character 0 and its scan code, as in Key(0, 0x48).
TerminalEvent Key(uint8_t character, uint8_t scanCode, uint8_t modifiers = 0) {
  TerminalEvent e;
  e.kind = TerminalEventKind::kKey;
  e.character = character;
  e.scanCode = scanCode;
  e.modifiers = modifiers;
  return e;
}

// Buttons are numbered 0 to 2, and 3 stands for none. The position counts in cells unless the
// caller sets the event's pixels flag afterwards.
TerminalEvent Mouse(MouseAction action, int button, int x, int y) {
  TerminalEvent e;
  e.kind = TerminalEventKind::kMouse;
  e.action = action;
  e.button = static_cast<uint8_t>(button);
  e.x = x;
  e.y = y;
  return e;
}

TerminalEvent Of(TerminalEventKind kind) {
  TerminalEvent e;
  e.kind = kind;
  return e;
}

// The events go through one state in order, and the frames are all the polls they must give
// together; an empty list means that no poll may come.
struct FrameCase {
  const char* name;
  std::vector<TerminalEvent> events;
  std::vector<std::string> frames;
};

TEST(TerminalFrames, EventsBecomePolls) {
  // An Alt chord without Alt events of its own gets them made up: Alt down (08), the key with Alt
  // held, Alt up (00). After a real kAltPress the key gives one poll, or Alt would seem to be
  // pressed twice. Held buttons add up as bits, button n as 1 << n: 0 and 1 give 3, and releasing
  // 0 leaves 2; 0 and 2 give 5. A release or motion with button 3 clears them all, since it can't
  // say which button is meant or reports that none is down.
  const std::vector<FrameCase> cases = {
      {"character", {Key('a', 0)}, {"shift 00 key 61"}},
      {"extended key", {Key(0, 0x48)}, {"shift 00 key 0 48"}},
      {"Ctrl+PgUp carries Ctrl", {Key(0, 0x84, kModCtrl)}, {"shift 04 key 0 84"}},
      {"Alt+letter as three polls", {Key(0, 0x20, kModAlt)}, {"shift 08", "shift 08 key 0 20", "shift 00"}},
      {"Alt+digit as three polls", {Key(0, 0x78, kModAlt)}, {"shift 08", "shift 08 key 0 78", "shift 00"}},
      {"Alt+F1 is a key only", {Key(0, 0x68, kModAlt)}, {"shift 00 key 0 68"}},
      {"F9 is a lone Alt tap", {Key(0, 0x43)}, {"shift 08", "shift 00"}},
      {"Shift+F9 stays a key", {Key(0, 0x5C, kModShift)}, {"shift 02 key 0 5C"}},
      {"real Alt keys: no Alt polls made up",
       {Of(TerminalEventKind::kAltPress), Key(0, 0x20, kModAlt), Of(TerminalEventKind::kAltRelease)},
       {"shift 08", "shift 08 key 0 20", "shift 00"}},
      {"real Alt tap",
       {Of(TerminalEventKind::kAltPress), Of(TerminalEventKind::kAltRelease)},
       {"shift 08", "shift 00"}},
      {"buttons held are reported on every report",
       {Mouse(MouseAction::kPress, 0, 10, 5), Mouse(MouseAction::kPress, 1, 10, 5),
        Mouse(MouseAction::kMotion, 0, 12, 6), Mouse(MouseAction::kRelease, 0, 12, 6),
        Mouse(MouseAction::kRelease, 1, 12, 6)},
       {"shift 00 mouse 10,5 buttons 1", "shift 00 mouse 10,5 buttons 3", "shift 00 mouse 12,6 buttons 3",
        "shift 00 mouse 12,6 buttons 2", "shift 00 mouse 12,6 buttons 0"}},
      {"middle button is bit 2", {Mouse(MouseAction::kPress, 2, 1, 1)}, {"shift 00 mouse 1,1 buttons 4"}},
      {"X10 release lets go of every button",
       {Mouse(MouseAction::kPress, 0, 3, 3), Mouse(MouseAction::kPress, 2, 3, 3),
        Mouse(MouseAction::kRelease, 3, 3, 3)},
       {"shift 00 mouse 3,3 buttons 1", "shift 00 mouse 3,3 buttons 5", "shift 00 mouse 3,3 buttons 0"}},
      {"motion without a button after a lost release",
       {Mouse(MouseAction::kPress, 0, 3, 3), Mouse(MouseAction::kMotion, 3, 4, 3)},
       {"shift 00 mouse 3,3 buttons 1", "shift 00 mouse 4,3 buttons 0"}},
      {"wheel notches are Up and Down from the wheel",
       {Mouse(MouseAction::kWheelUp, 0, 7, 8), Mouse(MouseAction::kWheelDown, 0, 7, 8)},
       {"shift 00 key 0 48 wheel mouse 7,8 buttons 0", "shift 00 key 0 50 wheel mouse 7,8 buttons 0"}},
      {"replies and focus give no poll", {Of(TerminalEventKind::kReply), Of(TerminalEventKind::kFocus)}, {}},
  };
  for (const auto& c : cases) {
    // A new state for each case, because held buttons and a pressed Alt last from one event to the
    // next and would leak into the following case.
    FrameProducerState state;
    std::deque<PollFrame> frames;
    for (const auto& e : c.events) FramesForEvent(state, e, frames);
    std::vector<std::string> got;
    for (const auto& f : frames) got.push_back(Describe(f));
    EXPECT_EQ(got, c.frames) << c.name;
  }
}

TEST(TerminalFrames, PastedKeysStayMarked) {
  FrameProducerState state;
  std::deque<PollFrame> frames;
  TerminalEvent typed = Key('g', 0), pasted = Key('p', 0);
  pasted.pasted = true;
  // Both keys pass through the same state, the typed one first, so the mark has to come from the
  // event and not from its place in the sequence.
  FramesForEvent(state, typed, frames);
  FramesForEvent(state, pasted, frames);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_FALSE(frames[0].fromPaste);
  EXPECT_TRUE(frames[1].fromPaste);
}

// Ctrl-Z as every terminal sends it (the byte, the kitty keyboard report,
// xterm's modifyOtherKeys form) suspends; pasted, or as another key, not.
TEST(TerminalFrames, CtrlZTypedIsTheSuspendKey) {
  struct Case {
    const char* name;
    std::string bytes;
    bool suspends;
  };
  // In the kitty report 122 is the code of 'z' and 5 is 1 plus 4 for Ctrl; modifyOtherKeys sends
  // the same two numbers the other way round. In the pasted case the byte stands between the
  // bracketed-paste markers 200~ and 201~, and must then count as text even though it is the same
  // 0x1A.
  const Case cases[] = {
      {"the byte 0x1A", "\x1a", true},
      {"kitty keyboard report", "\x1b[122;5u", true},
      {"modifyOtherKeys", "\x1b[27;5;122~", true},
      {"pasted", "\x1b[200~\x1a\x1b[201~", false},
      {"plain z", "z", false},
      {"Ctrl-Y", "\x19", false},
  };
  for (const Case& c : cases) {
    TerminalInputState parser;
    std::vector<TerminalEvent> events;
    ParseTerminalInput(parser, c.bytes, events);
    bool suspends = false;
    // One matching event is enough, however many events the parser makes of the bytes.
    for (const TerminalEvent& e : events) suspends = suspends || IsSuspendKey(e);
    EXPECT_EQ(suspends, c.suspends) << c.name;
  }
}

// On a larger terminal the screen is centred: reports are taken relative
// to its corner, and the pointer beside it stays on its edge.
TEST(TerminalFrames, MousePositionsOnACentredScreen) {
  struct PlaceCase {
    bool pixels;
    int x, y;
    int cellX, cellY;
  };
  // With the corner at column 10, row 2 and cells of 10 x 20 pixels, the screen starts at pixel
  // 100,40. Cell 50,12 becomes 40,10, and pixel 505,85 lies 405,45 inside, which is cell 40,2.
  // Cell 95,30 would be 85,28 and is held at 79,24, the last cell of 80 x 25; 3,0 would be
  // negative and is held at 0,0. Pixel 900,540 is the first one past the far corner: it would give
  // 80,25.
  const PlaceCase cases[] = {{false, 10, 2, 0, 0},    {false, 50, 12, 40, 10},
                             {false, 95, 30, 79, 24}, {false, 3, 0, 0, 0},
                             {true, 100, 40, 0, 0},   {true, 100 + 405, 40 + 45, 40, 2},
                             {true, 5, 5, 0, 0},      {true, 100 + 800, 40 + 500, 79, 24}};
  for (const auto& c : cases) {
    FrameProducerState state;
    state.cellWidth = 10;
    state.cellHeight = 20;
    state.originColumn = 10;
    state.originRow = 2;
    // Motion with button 3, so that no button is held and the position alone is in question.
    TerminalEvent e = Mouse(MouseAction::kMotion, 3, c.x, c.y);
    e.pixels = c.pixels;
    std::deque<PollFrame> frames;
    FramesForEvent(state, e, frames);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].cellX, c.cellX) << c.x << "," << c.y << (c.pixels ? " px" : "");
    EXPECT_EQ(frames[0].cellY, c.cellY) << c.x << "," << c.y << (c.pixels ? " px" : "");
  }
}

TEST(TerminalFrames, PixelReportsGiveCellAndPlaceInside) {
  FrameProducerState state;
  state.cellWidth = 10;
  state.cellHeight = 20;
  // Pixel 105 lies in cell 10 with 5 over, pixel 47 in cell 2 with 7 over. The fractions are taken
  // at the middle of the pixel: 5.5 / 10 = 0.55 and 7.5 / 20 = 0.375. The screen's origin is left
  // at its default, so nothing is subtracted first.
  TerminalEvent e = Mouse(MouseAction::kPress, 0, 105, 47);
  e.pixels = true;
  std::deque<PollFrame> frames;
  FramesForEvent(state, e, frames);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].cellX, 10);
  EXPECT_EQ(frames[0].cellY, 2);
  EXPECT_FLOAT_EQ(frames[0].fracX, 0.55f);
  EXPECT_FLOAT_EQ(frames[0].fracY, 0.375f);
}

TEST(TerminalEnvironmentChoice, ColoursAndGlyphsFollowEnvironmentAndOptions) {
  struct EnvCase {
    const char* name;
    TerminalEnvironment env;
    TerminalOptions options;
    ColourMode colours;
    GlyphSet glyphs;
  };
  TerminalOptions plain;
  TerminalOptions ownPalette;
  ownPalette.ownPalette = true;
  TerminalOptions mono;
  mono.forceMonochrome = true;
  // The environments are filled by position: terminal type, COLORTERM, locale or character set,
  // NO_COLOR, and where given the terminfo colour count and whether GNU screen is running. A count
  // that is given decides before the name does: vt100 alone is monochrome, with 8 colours it gets
  // 16-colour output, and xterm with 2 becomes monochrome. ISO-8859-13 and ISO-8859-15 both begin
  // with the name of Latin-1, so a match on the beginning alone would choose the wrong set; 13 has
  // to fall back to ASCII and 15 to give Latin-9.
  const std::vector<EnvCase> cases = {
      {"24-bit colour",
       {"xterm-256color", "truecolor", "de_DE.UTF-8", false},
       plain,
       ColourMode::kTrueColour,
       GlyphSet::kUtf8},
      {"24bit spelling", {"xterm", "24bit", "C.utf8", false}, plain, ColourMode::kTrueColour, GlyphSet::kUtf8},
      // GNU screen keeps the COLORTERM of the terminal outside, but not its colours.
      {"inside GNU screen",
       {"screen.xterm-256color", "truecolor", "C.UTF-8", false, 256, true},
       plain,
       ColourMode::kAnsi16,
       GlyphSet::kUtf8},
      {"own palette wins over 24-bit",
       {"xterm", "truecolor", "en_US.UTF-8", false},
       ownPalette,
       ColourMode::kAnsi16,
       GlyphSet::kUtf8},
      {"16 colours", {"xterm", "", "en_US.UTF-8", false}, plain, ColourMode::kAnsi16, GlyphSet::kUtf8},
      {"NO_COLOR", {"xterm", "truecolor", "en_US.UTF-8", true}, plain, ColourMode::kMonochrome, GlyphSet::kUtf8},
      {"monochrome terminal type",
       {"vt100", "", "en_US.UTF-8", false},
       plain,
       ColourMode::kMonochrome,
       GlyphSet::kUtf8},
      {"forced monochrome", {"xterm", "", "en_US.UTF-8", false}, mono, ColourMode::kMonochrome, GlyphSet::kUtf8},
      {"Latin-1 locale", {"xterm", "", "de_DE.ISO-8859-1", false}, plain, ColourMode::kAnsi16, GlyphSet::kLatin1},
      {"C locale", {"xterm", "", "C", false}, plain, ColourMode::kAnsi16, GlyphSet::kAscii},
      {"no locale at all", {"xterm", "", "", false}, plain, ColourMode::kAnsi16, GlyphSet::kAscii},
      {"terminfo: 2 colours", {"xterm", "", "C.UTF-8", false, 2}, plain, ColourMode::kMonochrome, GlyphSet::kUtf8},
      // The character sets as nl_langinfo(CODESET) names them.
      {"codeset UTF-8", {"xterm", "", "UTF-8", false}, plain, ColourMode::kAnsi16, GlyphSet::kUtf8},
      {"codeset ISO-8859-15", {"xterm", "", "ISO-8859-15", false}, plain, ColourMode::kAnsi16, GlyphSet::kLatin9},
      {"Latin-9 locale", {"xterm", "", "de_DE.iso885915@euro", false}, plain, ColourMode::kAnsi16, GlyphSet::kLatin9},
      {"codeset ISO-8859-13", {"xterm", "", "ISO-8859-13", false}, plain, ColourMode::kAnsi16, GlyphSet::kAscii},
      {"codeset of the C locale", {"xterm", "", "ANSI_X3.4-1968", false}, plain, ColourMode::kAnsi16, GlyphSet::kAscii},
      {"terminfo wins over the name", {"vt100", "", "C.UTF-8", false, 8}, plain, ColourMode::kAnsi16, GlyphSet::kUtf8},
  };
  for (const auto& c : cases) {
    // Colours and glyphs are checked together, since neither choice may disturb the other: a
    // monochrome terminal with a UTF-8 locale keeps its UTF-8 glyphs.
    const RendererOptions r = ChooseRendererOptions(c.env, c.options);
    EXPECT_EQ(r.colours, c.colours) << c.name;
    EXPECT_EQ(r.glyphs, c.glyphs) << c.name;
  }
}

}  // namespace
}  // namespace qor
