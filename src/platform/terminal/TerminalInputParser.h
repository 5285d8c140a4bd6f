#pragma once
// The terminal's input bytes as events: a byte state machine over UTF-8 and
// the escape-sequence grammar (CSI with ':' sub-parameters, SS3, DCS, APC,
// OSC), the legacy keys of xterm, rxvt, tmux and the Linux console, SGR and
// X10 mouse reports, the kitty keyboard protocol, replies to the start-up
// queries, bracketed paste and focus reports. Pure: a state record and bytes
// in, events out; any byte sequence is accepted.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Utf8.h"

namespace qor {

enum class TerminalEventKind : uint8_t {
  kKey,         // a DOS key (character, or 0 and scan code)
  kAltPress,    // the Alt key itself went down (kitty keyboard protocol only)
  kAltRelease,  // ... and up
  kMouse,
  kReply,  // an answer to a start-up query
  kFocus,  // the terminal window gained (value 1) or lost (0) focus
};

enum class MouseAction : uint8_t { kPress, kRelease, kMotion, kWheelUp, kWheelDown };

enum class TerminalReply : uint8_t {
  kDeviceAttributes,  // DA1; flag: sixel listed
  kModeReport,        // DECRQM: value mode, value2 state (0 unknown, 1 set, 2 reset, 3/4 permanent)
  kKittyKeyboard,     // CSI ? flags u; value the flags
  kKittyGraphics,     // APC G ... ; flag: OK
  kVersion,           // XTVERSION; text
  kCellPixelSize,     // CSI 6 ; height ; width t; value width, value2 height
  kTextAreaPixels,    // CSI 4 ; height ; width t
  kTextAreaCells,     // CSI 8 ; rows ; columns t; value columns, value2 rows
  kColourRegisters,   // XTSMGRAPHICS CSI ? 1 ; 0 ; n S: value the sixel colour registers
};

struct TerminalEvent {
  TerminalEventKind kind = TerminalEventKind::kKey;
  // kKey
  uint8_t character = 0;
  uint8_t scanCode = 0;
  uint8_t modifiers = 0;  // KeyModifier bits held with the key
  bool pasted = false;    // part of a bracketed paste
  // kMouse: 0-based cell, or pixel when pixels is set
  MouseAction action = MouseAction::kMotion;
  uint8_t button = 0;  // 0 left, 1 right, 2 middle (the PC's order)
  bool pixels = false;
  int x = 0;
  int y = 0;
  // kReply, kFocus
  TerminalReply reply = TerminalReply::kDeviceAttributes;
  int value = 0;
  int value2 = 0;
  bool flag = false;
  std::string text;
};

// What an unfinished sequence needs from the clock.
enum class InputWait : uint8_t {
  kNothing,          // nothing unfinished
  kLoneEscape,       // ESC alone so far: a key if nothing follows soon
  kPartialSequence,  // a sequence has begun; dropped if it never ends
};

inline constexpr int kMaxParameters = 16;
inline constexpr int kMaxSubParameters = 4;
inline constexpr size_t kMaxStringBytes = 512;
inline constexpr size_t kMaxPasteCharacters = 4096;

enum class ParserMode : uint8_t {
  kGround,
  kEscape,
  kCsi,
  kSs3,
  kLinuxFunction,
  kX10Mouse,
  kString,
  kStringEscape,
  kPaste,
};

struct TerminalInputState {
  ParserMode mode = ParserMode::kGround;
  // UTF-8 decoding in the ground state (and in a paste).
  Utf8Decoder utf8;
  // Set by the owner: mouse reports carry pixels (mode 1016 is on); the
  // locale is not UTF-8, so bytes 0xA0-0xFF are Latin-1 characters.
  bool pixelMouse = false;
  bool latin1Input = false;
  // CSI / SS3 collection.
  char prefix = 0;        // '<', '=', '>' or '?'
  char intermediate = 0;  // last byte 0x20-0x2F
  bool overflow = false;  // too many parameters or digits: the sequence is ignored
  int count = 0;          // parameters begun
  int subCount[kMaxParameters] = {};
  int params[kMaxParameters][kMaxSubParameters] = {};  // -1: left empty
  // X10 mouse: the three bytes after CSI M.
  uint8_t x10[3] = {};
  int x10Count = 0;
  // DCS, APC, OSC, SOS, PM.
  char stringKind = 0;  // the introducer: 'P', '_', ']', 'X', '^'
  std::string stringBytes;
  // Bracketed paste: how much of the end marker has been seen.
  int pasteMatch = 0;
  size_t pasteCharacters = 0;
};

// Feeds bytes; appends the events they complete.
void ParseTerminalInput(TerminalInputState& state, std::string_view bytes, std::vector<TerminalEvent>& out);
// What the state waits for (the caller times it).
InputWait TerminalInputWaiting(const TerminalInputState& state);
// The caller's clock says the pause after the last byte was long enough:
// a lone ESC becomes the ESC key, an introducer alone becomes Alt+that key,
// anything else unfinished is dropped.
void TerminalInputTimedOut(TerminalInputState& state, std::vector<TerminalEvent>& out);
// Back to the start; the owner's settings (pixelMouse, latin1Input) stay.
void ResetTerminalInput(TerminalInputState& state);

}  // namespace qor
