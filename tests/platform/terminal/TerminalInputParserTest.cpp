// Byte strings as terminals send them, and the events they must give.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/terminal/TerminalInputParser.h"
#include "platform/terminal/TerminalKeyMap.h"

namespace qor {
namespace {

// At least two upper-case digits, so the expected strings can be written as scan and character
// codes usually are: 8 gives 0x08.
std::string Hex(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "0x%02X", v);
  return b;
}

// Turns an event into a short text, so that a table row can state its events as strings and a
// failure prints readably. A character takes precedence over a scan code: printable ASCII is shown
// in quotes, other characters as chr, and only a key with character 0 shows its scan code.
std::string Describe(const TerminalEvent& e) {
  std::string s;
  switch (e.kind) {
    case TerminalEventKind::kKey:
      if (e.character >= 0x20 && e.character < 0x7F)
        s = std::string("'") + static_cast<char>(e.character) + "'";
      else if (e.character != 0)
        s = "chr " + Hex(e.character);
      else
        s = "scan " + Hex(e.scanCode);
      // The modifiers are added in the fixed order alt, ctrl, shift, and expected strings have to
      // follow it. They are part of the comparison: a shifted letter that came with its text is
      // expected as 'A', one without text as 'A' shift.
      if (e.modifiers & kModAlt) s += " alt";
      if (e.modifiers & kModCtrl) s += " ctrl";
      if (e.modifiers & kModShift) s += " shift";
      return s;
    case TerminalEventKind::kAltPress: return "alt down";
    case TerminalEventKind::kAltRelease: return "alt up";
    case TerminalEventKind::kFocus: return e.value ? "focus in" : "focus out";
    case TerminalEventKind::kMouse: {
      // Both tables are indexed by the event's own numbers, so their order has to match
      // MouseAction and the button numbers. A new action or button needs an entry here, or the
      // index runs past the end.
      static const char* kActions[] = {"press", "release", "motion", "wheel up", "wheel down"};
      static const char* kButtons[] = {"L", "R", "M", "all"};
      s = kActions[static_cast<int>(e.action)];
      // Only presses and releases name a button. Index 3, "all", is for the X10 release, whose
      // report does not say which button went up.
      if (e.action == MouseAction::kPress || e.action == MouseAction::kRelease)
        s += std::string(" ") + kButtons[e.button];
      s += " " + std::to_string(e.x) + "," + std::to_string(e.y);
      // Marks coordinates counted in pixels, so that a cell report and a pixel report with equal
      // numbers do not compare equal.
      if (e.pixels) s += " px";
      return s;
    }
    case TerminalEventKind::kReply:
      switch (e.reply) {
        case TerminalReply::kDeviceAttributes: return e.flag ? "DA1 sixel" : "DA1";
        case TerminalReply::kModeReport: return "mode " + std::to_string(e.value) + "=" + std::to_string(e.value2);
        case TerminalReply::kKittyKeyboard: return "kitty keyboard " + std::to_string(e.value);
        case TerminalReply::kKittyGraphics: return e.flag ? "kitty graphics ok" : "kitty graphics refused";
        case TerminalReply::kVersion: return "version " + e.text;
        // Width comes first here, though the terminal sends height first: ESC [ 6 ; 20 ; 10 t must
        // arrive as value 10 and value2 20, shown as cell 10x20. The two text area replies are
        // turned round in the same way.
        case TerminalReply::kCellPixelSize: return "cell " + std::to_string(e.value) + "x" + std::to_string(e.value2);
        case TerminalReply::kTextAreaPixels:
          return "area px " + std::to_string(e.value) + "x" + std::to_string(e.value2);
        case TerminalReply::kTextAreaCells: return "area " + std::to_string(e.value) + "x" + std::to_string(e.value2);
        case TerminalReply::kColourRegisters: return "registers " + std::to_string(e.value);
      }
  }
  // Reached by a kind or reply without a case above. No expected list contains "?", so such an
  // event fails its test instead of passing unnoticed.
  return "?";
}

// Runs the bytes through a fresh state and describes what came out. No timeout is signalled, so
// input left unfinished at the end adds no event; the pause has its own test below.
std::vector<std::string> Parse(const std::string& bytes, bool bytewise = false) {
  TerminalInputState state;
  std::vector<TerminalEvent> events;
  if (bytewise) {
    // Each view covers one local character that is gone after the call, so whatever an unfinished
    // sequence needs later must be kept in the state.
    for (char c : bytes) ParseTerminalInput(state, std::string_view(&c, 1), events);
  } else {
    ParseTerminalInput(state, bytes, events);
  }
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(Describe(e));
  return out;
}

// Used for failure messages only: raw escape sequences would otherwise act on the terminal that
// shows the test log.
std::string Printable(const std::string& bytes) {
  std::string s;
  // Unsigned, as bytes from 0x80 up would be negative in a signed char, count as below 0x20 and
  // reach Hex as negative numbers. 0xC3 is written as \xC3, with the 0x of Hex cut off.
  for (unsigned char c : bytes) {
    if (c == 0x1B)
      s += "\\e";
    else if (c < 0x20 || c >= 0x7F)
      s += "\\x" + Hex(c).substr(2);
    else
      s += static_cast<char>(c);
  }
  return s;
}

// One input and the full list of its events in order; an empty list says that the bytes must be
// swallowed silently. The bytes are a std::string because one row contains a NUL, at which a C
// string would end.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<std::string> events;
};

// The table is shared by the whole-string and the byte-by-byte test, so a row added here is
// checked both ways. Rows must be complete without a timeout: a lone ESC at the end would give
// nothing here and belongs in the pause test.
const std::vector<Case>& Cases() {
  // Some literals are split because a hex escape takes every hex digit that follows: "\x1bd" would
  // be one oversized escape, not ESC and d. Mouse positions count from 1 on the wire and from 0 in
  // events, so 11;6 becomes 10,5; X10 adds 32 to each byte, so char(43) is also column 10. A
  // modifier parameter is 1 plus a mask of shift 1, alt 2 and ctrl 4: the 5 in ESC [ 1 ; 5 D is
  // Ctrl. In SGR button codes 32 marks motion, so 35 is motion with no button held.
  static const std::vector<Case> cases = {
      // Typed characters and control bytes.
      {"letter", "a", {"'a'"}},
      {"umlaut in UTF-8 becomes code page 437", "\xC3\xA4\xC3\x9F", {"chr 0x84", "chr 0xE1"}},
      {"character without a code page 437 form is dropped",
       "\xE2\x82\xAC"
       "b",
       {"'b'"}},
      {"DEL is Backspace", "\x7F", {"chr 0x08"}},
      {"BS is Backspace", "\x08", {"chr 0x08"}},
      {"CR is Enter", "\r", {"chr 0x0D"}},
      {"Tab", "\t", {"chr 0x09"}},
      {"Ctrl-C is only a character", "\x03", {"chr 0x03"}},
      {"NUL gives nothing", std::string(1, '\0') + "x", {"'x'"}},
      {"malformed UTF-8 is dropped, the next byte kept",
       "\xC3"
       "a\xFF\x80z",
       {"'a'", "'z'"}},
      {"overlong UTF-8 is dropped",
       "\xC0\xAF\xE0\x80\xAF"
       "k",
       {"'k'"}},
      // xterm and tmux cursor and function keys.
      {"Up", "\x1b[A", {"scan 0x48"}},
      {"Down in SS3 form", "\x1bOB", {"scan 0x50"}},
      {"Right, Left", "\x1b[C\x1b[D", {"scan 0x4D", "scan 0x4B"}},
      {"Home, End", "\x1b[H\x1b[F", {"scan 0x47", "scan 0x4F"}},
      {"Home, End in SS3 form", "\x1bOH\x1bOF", {"scan 0x47", "scan 0x4F"}},
      {"Home, End as tilde keys", "\x1b[1~\x1b[4~", {"scan 0x47", "scan 0x4F"}},
      {"PgUp, PgDn", "\x1b[5~\x1b[6~", {"scan 0x49", "scan 0x51"}},
      {"Insert, Delete", "\x1b[2~\x1b[3~", {"scan 0x52", "scan 0x53"}},
      {"F1 to F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {"scan 0x3B", "scan 0x3C", "scan 0x3D", "scan 0x3E"}},
      {"F5, F9, F10", "\x1b[15~\x1b[20~\x1b[21~", {"scan 0x3F", "scan 0x43", "scan 0x44"}},
      {"Shift+Tab", "\x1b[Z", {"scan 0x0F shift"}},
      {"Ctrl+PgUp, Ctrl+PgDn", "\x1b[5;5~\x1b[6;5~", {"scan 0x84 ctrl", "scan 0x76 ctrl"}},
      {"Ctrl+Left", "\x1b[1;5D", {"scan 0x73 ctrl"}},
      {"Shift+F1", "\x1b[1;2P", {"scan 0x54 shift"}},
      {"Shift+Up is Up", "\x1b[1;2A", {"scan 0x48 shift"}},
      // rxvt and the Linux console.
      {"rxvt F1", "\x1b[11~", {"scan 0x3B"}},
      {"rxvt Ctrl+PgUp, Ctrl+PgDn", "\x1b[5^\x1b[6^", {"scan 0x84 ctrl", "scan 0x76 ctrl"}},
      {"rxvt Home, End", "\x1b[7~\x1b[8~", {"scan 0x47", "scan 0x4F"}},
      {"rxvt Shift+Up", "\x1b[a", {"scan 0x48 shift"}},
      {"rxvt Ctrl+Left", "\x1bOd", {"scan 0x73 ctrl"}},
      {"rxvt Shift+Insert", "\x1b[2$", {"scan 0x52 shift"}},
      {"Linux console F1, F5", "\x1b[[A\x1b[[E", {"scan 0x3B", "scan 0x3F"}},
      {"keypad Enter in application mode", "\x1bOM", {"chr 0x0D"}},
      // Alt through metaSendsEscape.
      {"Alt+d",
       "\x1b"
       "d",
       {"scan 0x20 alt"}},
      {"Alt+D",
       "\x1b"
       "D",
       {"scan 0x20 alt"}},
      {"Alt+1",
       "\x1b"
       "1",
       {"scan 0x78 alt"}},
      {"Alt+0",
       "\x1b"
       "0",
       {"scan 0x81 alt"}},
      {"ESC ESC then a key", "\x1b\x1b[A", {"chr 0x1B", "scan 0x48"}},
      {"Alt+Backspace", "\x1b\x7F", {"scan 0x0E alt"}},
      // Mouse, SGR encoding.
      {"SGR left press", "\x1b[<0;11;6M", {"press L 10,5"}},
      {"SGR left release", "\x1b[<0;11;6m", {"release L 10,5"}},
      {"SGR right press at the corner", "\x1b[<2;1;1M", {"press R 0,0"}},
      {"SGR middle press", "\x1b[<1;80;25M", {"press M 79,24"}},
      {"SGR drag with the left button", "\x1b[<32;5;7M", {"motion 4,6"}},
      {"SGR motion without a button", "\x1b[<35;5;7M", {"motion 4,6"}},
      {"SGR press with Ctrl", "\x1b[<16;2;2M", {"press L 1,1"}},
      {"SGR wheel", "\x1b[<64;3;3M\x1b[<65;3;3M", {"wheel up 2,2", "wheel down 2,2"}},
      {"SGR horizontal wheel gives nothing", "\x1b[<66;3;3M\x1b[<67;3;3M", {}},
      {"SGR extra button gives nothing", "\x1b[<128;3;3M", {}},
      {"SGR zero coordinates clamp", "\x1b[<0;0;0M", {"press L 0,0"}},
      // Mouse, X10 encoding.
      {"X10 left press", std::string("\x1b[M") + char(32) + char(33 + 10) + char(33 + 5), {"press L 10,5"}},
      {"X10 release", std::string("\x1b[M") + char(35) + char(33) + char(33), {"release all 0,0"}},
      {"X10 low coordinates clamp", std::string("\x1b[M") + char(32) + char(1) + char(2), {"press L 0,0"}},
      // Replies to the start-up queries.
      {"DA1 with sixel", "\x1b[?62;4;22c", {"DA1 sixel"}},
      {"DA1 without sixel", "\x1b[?1;2c", {"DA1"}},
      {"DECRQM", "\x1b[?2026;2$y\x1b[?1016;0$y", {"mode 2026=2", "mode 1016=0"}},
      {"kitty keyboard flags", "\x1b[?1u", {"kitty keyboard 1"}},
      {"kitty graphics OK", "\x1b_Gi=31;OK\x1b\\", {"kitty graphics ok"}},
      {"kitty graphics refused", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\", {"kitty graphics refused"}},
      {"XTVERSION", "\x1bP>|xterm(380)\x1b\\", {"version xterm(380)"}},
      {"cell size", "\x1b[6;20;10t", {"cell 10x20"}},
      {"text area size", "\x1b[8;24;80t", {"area 80x24"}},
      {"text area pixels", "\x1b[4;325;480t", {"area px 480x325"}},
      {"sixel colour registers", "\x1b[?1;0;1024S", {"registers 1024"}},
      {"a refused graphics attribute says nothing", "\x1b[?1;3;0S\x1b[?2;0;640;480S", {}},
      {"DA2 and cursor report are ignored", "\x1b[>41;380;0c", {}},
      // Kitty keyboard protocol.
      {"kitty Alt press and release", "\x1b[57443;3u\x1b[57443;1:3u", {"alt down", "alt up"}},
      {"kitty right Alt", "\x1b[57449;3u\x1b[57449;1:3u", {"alt down", "alt up"}},
      {"kitty Alt repeat gives nothing", "\x1b[57443;3:2u", {}},
      {"kitty AltGr is not Alt", "\x1b[57453u\x1b[57453;1:3u", {}},
      {"kitty Shift and Ctrl keys give nothing", "\x1b[57441;2u\x1b[57442;5u", {}},
      {"kitty letter with text", "\x1b[97;1;97u", {"'a'"}},
      {"kitty shifted letter uses the text", "\x1b[97;2;65u", {"'A'"}},
      {"kitty shifted letter without text", "\x1b[97;2u", {"'A' shift"}},
      {"kitty letter release gives nothing", "\x1b[97;1:3u", {}},
      {"kitty Alt+d", "\x1b[100;3u", {"scan 0x20 alt"}},
      {"kitty Ctrl+c", "\x1b[99;5u", {"chr 0x03 ctrl"}},
      {"kitty Enter, Escape, Backspace, Tab",
       "\x1b[13u\x1b[27u\x1b[127u\x1b[9u",
       {"chr 0x0D", "chr 0x1B", "chr 0x08", "chr 0x09"}},
      {"kitty umlaut", "\x1b[228;1;228u", {"chr 0x84"}},
      {"kitty keypad digit", "\x1b[57399u", {"'0'"}},
      {"kitty legacy key release gives nothing", "\x1b[1;1:3A", {}},
      {"kitty legacy key repeat", "\x1b[1;1:2A", {"scan 0x48"}},
      {"kitty F3 and its release", "\x1b[13~\x1b[13;1:3~", {"scan 0x3D"}},
      {"kitty F13 gives nothing", "\x1b[57376u", {}},
      // xterm's modifyOtherKeys, as tmux sends it with extended keys.
      {"modifyOtherKeys Ctrl+Tab", "\x1b[27;5;9~", {"scan 0x94 ctrl"}},
      {"modifyOtherKeys Alt+d", "\x1b[27;3;100~", {"scan 0x20 alt"}},
      {"modifyOtherKeys Shift+Enter", "\x1b[27;2;13~", {"chr 0x0D shift"}},
      // Bracketed paste, focus, strings that are skipped.
      {"paste is text only", "\x1b[200~hi\r\n\xC3\xA4\x1b[201~x", {"'h'", "'i'", "chr 0x84", "'x'"}},
      {"paste with a false end marker", "\x1b[200~a\x1b[2b\x1b[201~", {"'a'", "'['", "'2'", "'b'"}},
      {"focus reports", "\x1b[I\x1b[O", {"focus in", "focus out"}},
      {"OSC ended by BEL is skipped", "\x1b]11;rgb:0000/0000/0000\x07x", {"'x'"}},
      {"OSC ended by ST is skipped", "\x1b]0;title\x1b\\y", {"'y'"}},
      {"string cut off by a new sequence", "\x1bPabc\x1b[A", {"scan 0x48"}},
      // Broken sequences.
      {"CSI broken off by ESC", "\x1b[1;\x1b[B", {"scan 0x50"}},
      {"CSI broken off by a control byte", "\x1b[1\x03", {"chr 0x03"}},
      {"unknown CSI final gives nothing",
       "\x1b[5z"
       "q",
       {"'q'"}},
      {"prefix in the middle spoils the sequence",
       "\x1b[1?A"
       "q",
       {"'q'"}},
  };
  return cases;
}

TEST(TerminalInputParser, SequencesGiveTheirEvents) {
  // The bytes are printed with the row's name, since many rows differ in a single byte.
  for (const auto& c : Cases()) EXPECT_EQ(Parse(c.bytes), c.events) << c.name << ": " << Printable(c.bytes);
}

TEST(TerminalInputParser, SequencesSplitIntoSingleBytesGiveTheSameEvents) {
  // With a call for each byte, every sequence, UTF-8 character and paste marker is cut at every
  // possible place, as reads from a terminal may cut them. The events must not depend on where the
  // cuts fall.
  for (const auto& c : Cases()) EXPECT_EQ(Parse(c.bytes, true), c.events) << c.name << ": " << Printable(c.bytes);
}

TEST(TerminalInputParser, PixelMouseReportsAreMarked) {
  TerminalInputState state;
  // The bytes of a pixel report look just like those of a cell report, so the parser cannot tell
  // them apart by itself and has to be told through the state. The step from 1-based to 0-based is
  // the same: 161;97 gives 160,96.
  state.pixelMouse = true;
  std::vector<TerminalEvent> events;
  ParseTerminalInput(state, "\x1b[<0;161;97M", events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(Describe(events[0]), "press L 160,96 px");
}

TEST(TerminalInputParser, Latin1LocaleTypesLatin1) {
  TerminalInputState state;
  // The same bytes would be malformed UTF-8 without this setting. With it each high byte is a
  // character of its own, also inside a paste: 0xE9 there becomes 0x82 in code page 437.
  state.latin1Input = true;
  std::vector<TerminalEvent> events;
  // ä, a C1 control (dropped), ß, Up, é in a paste.
  ParseTerminalInput(state, "\xE4\x85\xDF\x1b[A\x1b[200~\xE9\x1b[201~", events);
  std::vector<std::string> got;
  for (const auto& e : events) got.push_back(Describe(e));
  EXPECT_EQ(got, (std::vector<std::string>{"chr 0x84", "chr 0xE1", "scan 0x48", "chr 0x82"}));
  // Nothing is pending at this point; the call is made for its reset, which must clear the
  // parser's progress but not the setting.
  TerminalInputTimedOut(state, events);
  EXPECT_TRUE(state.latin1Input) << "the owner's setting survives a reset";
}

// The field waiting is what the parser reports before the pause, and afterTimeout holds only the
// events that the pause itself brings out, not those already given while parsing.
struct TimeoutCase {
  const char* name;
  std::string bytes;
  InputWait waiting;
  std::vector<std::string> afterTimeout;
};

// ESC, ESC [, ESC O and ESC P are both keys and beginnings of longer sequences, and only the
// silence after them decides. They then count as the key typed, while input that can be no key by
// itself, such as half a CSI or half a character, is dropped.
TEST(TerminalInputParser, PauseDecidesUnfinishedInput) {
  const std::vector<TimeoutCase> cases = {
      {"lone ESC is the ESC key", "\x1b", InputWait::kLoneEscape, {"chr 0x1B"}},
      {"ESC [ alone is Alt+[", "\x1b[", InputWait::kPartialSequence, {"'[' alt"}},
      {"ESC O alone is Alt+O", "\x1bO", InputWait::kPartialSequence, {"scan 0x18 alt"}},
      {"ESC P alone is Alt+P", "\x1bP", InputWait::kPartialSequence, {"scan 0x19 alt"}},
      {"half a CSI is dropped", "\x1b[1;", InputWait::kPartialSequence, {}},
      {"half a UTF-8 character is dropped", "\xC3", InputWait::kPartialSequence, {}},
      {"unterminated paste ends", "\x1b[200~ab", InputWait::kPartialSequence, {}},
      {"nothing unfinished", "a", InputWait::kNothing, {}},
  };
  for (const auto& c : cases) {
    TerminalInputState state;
    std::vector<TerminalEvent> events;
    ParseTerminalInput(state, c.bytes, events);
    // Drops what parsing gave at once, such as the a and b of the unterminated paste, so that the
    // list compared below belongs to the timeout alone.
    events.clear();
    // Asked before the timeout, which resets the very state this looks at.
    EXPECT_EQ(TerminalInputWaiting(state), c.waiting) << c.name;
    TerminalInputTimedOut(state, events);
    std::vector<std::string> got;
    for (const auto& e : events) got.push_back(Describe(e));
    EXPECT_EQ(got, c.afterTimeout) << c.name;
    // Afterwards the parser is back in its ground state.
    events.clear();
    // Up shows leftovers of either sort: after a kept ESC it would give two events, ESC and Up,
    // and inside a paste still open it would come out as the characters '[' and 'A'. Exactly one
    // event means a clean start.
    ParseTerminalInput(state, "\x1b[A", events);
    ASSERT_EQ(events.size(), 1u) << c.name;
    EXPECT_EQ(Describe(events[0]), "scan 0x48") << c.name;
  }
}

// Whatever comes in, the parser survives, bounds its memory, and a pause
// brings it back so that the next key is read as a key.
TEST(TerminalInputParser, HostileInputIsSurvived) {
  // A fixed seed and a generator whose output the standard lays down, so a failure comes back with
  // the same bytes on the next run.
  std::mt19937 random(12345);
  std::string noise;
  for (int i = 0; i < 200000; ++i) {
    const int pick = static_cast<int>(random() % 8);
    // Lean towards the bytes that start and shape sequences.
    static const char kShaping[] = "\x1b[;:<?$~O_P]\\\x07M";
    // Three bytes in eight come from the shaping set, the others from the full range of 256. The -
    // 1 leaves out the literal's terminating NUL.
    noise += pick < 3 ? kShaping[random() % (sizeof kShaping - 1)] : static_cast<char>(random() & 0xFF);
  }
  const std::vector<std::pair<const char*, std::string>> inputs = {
      {"random bytes", noise},
      {"endless digits", "\x1b[" + std::string(100000, '9') + "A"},
      {"too many parameters", "\x1b[" + std::string(5000, ';') + "A"},
      {"too many sub-parameters", "\x1b[1" + std::string(5000, ':') + "u"},
      {"endless OSC", "\x1b]" + std::string(1 << 20, 'x')},
      {"endless paste", "\x1b[200~" + std::string(100000, 'p')},
      {"huge parameter values", "\x1b[<99999999999;99999999999;99999999999M\x1b[99999999999;99999999999u"},
      {"X10 report cut short", "\x1b[M"},
  };
  for (const auto& [name, bytes] : inputs) {
    TerminalInputState state;
    std::vector<TerminalEvent> events;
    ParseTerminalInput(state, bytes, events);
    // Checked after the whole input went in: the OSC row alone sends a megabyte with no
    // terminator, and the parser may keep only the capped part of it.
    EXPECT_LE(state.stringBytes.size(), kMaxStringBytes) << name;
    size_t keys = 0;
    for (const auto& e : events) keys += e.kind == TerminalEventKind::kKey;
    // No input may multiply into more keys than it has bytes, however it is broken.
    EXPECT_LE(keys, bytes.size()) << name;
    TerminalInputTimedOut(state, events);
    events.clear();
    // Without the timeout above, this q could be swallowed: as text of the open OSC string, or as
    // the first of the three bytes that the cut-off X10 report still lacks.
    ParseTerminalInput(state, "q", events);
    ASSERT_EQ(events.size(), 1u) << name;
    EXPECT_EQ(Describe(events[0]), "'q'") << name;
  }
}

// The mark covers just the characters between the two markers. The markers themselves give no
// event, which leaves four: a, g, p and e.
TEST(TerminalInputParser, PastedKeysAreMarked) {
  TerminalInputState state;
  std::vector<TerminalEvent> events;
  ParseTerminalInput(state, "a\x1b[200~gp\x1b[201~e", events);
  ASSERT_EQ(events.size(), 4u);
  const bool pasted[] = {false, true, true, false};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(events[i].pasted, pasted[i]) << i;
}

TEST(TerminalInputParser, PasteIsCapped) {
  TerminalInputState state;
  std::vector<TerminalEvent> events;
  ParseTerminalInput(state, "\x1b[200~" + std::string(kMaxPasteCharacters + 100, 'p') + "\x1b[201~z", events);
  // A hundred characters over the cap are sent. The surplus is dropped, yet the end marker after
  // it must still be recognised: the one event beyond the cap is the z, typed after the paste.
  ASSERT_EQ(events.size(), kMaxPasteCharacters + 1);
  EXPECT_EQ(Describe(events.back()), "'z'");
}

}  // namespace
}  // namespace qor
