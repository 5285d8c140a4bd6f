#pragma once
// The terminal as a device: raw mode, the alternate screen and the input
// modes while the program runs, and the terminal given back exactly as it
// was found on every way out (normal end, exit(), SIGTERM, SIGHUP, SIGINT,
// SIGQUIT and fatal signals) and around child programs. Also asks the
// terminal at start-up what it can do.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/TerminalInputParser.h"

namespace qor {

// What the terminal answered at start-up.
struct TerminalCapabilities {
  bool answered = false;            // DA1 came back before the timeout
  bool sixel = false;               // DA1 lists sixel graphics (4)
  bool kittyGraphics = false;       // the kitty graphics query was answered OK
  bool kittyKeyboard = false;       // CSI ? u was answered
  bool synchronizedOutput = false;  // DECRQM 2026 known to the terminal
  bool pixelMouse = false;          // DECRQM 1016 known to the terminal
  int sixelCursorRight = 0;         // DECRQM 8452 (sixel leaves the cursor right of the image): 0 not known,
                                    // 1 set, 2 reset, 3 permanently set, 4 permanently reset
  std::string version;              // XTVERSION text, empty if none
  int cellWidth = 0;                // pixels of one cell, 0 when unknown: from CSI 16 t,
  int cellHeight = 0;               // else the text area's pixels (CSI 14 t or the kernel's) by its cells
  int colourRegisters = 0;          // sixel colour registers (XTSMGRAPHICS), 0 when not answered
  int areaWidth = 0;                // the text area in pixels (CSI 14 t), 0 when not answered
  int areaHeight = 0;
};

// Inside tmux or GNU screen, which take APC strings as window titles and
// pass on only what they know.
bool InsideMultiplexer(const char* term, const char* tmux, const char* sty);

// A sequence for the terminal outside tmux or GNU screen, passed through
// them (tmux: DCS "tmux;" with every ESC doubled, taken where its
// allow-passthrough is on and dropped otherwise; screen: a plain DCS);
// empty outside both. Used for xterm's metaSendsEscape, which a
// multiplexer keeps to itself, so that Alt+letter arrives as ESC letter.
std::string ForOuterTerminal(std::string_view sequence, const char* tmux, const char* sty);

struct TerminalSessionOptions {
  bool mouse = true;          // switch on mouse reporting
  bool kittyKeyboard = true;  // use the kitty keyboard protocol where offered
  int queryTimeoutMs = 500;   // longest wait for the answers at start-up
  bool latin1Input = false;   // the locale is not UTF-8: typed bytes are Latin-1
};

// Time after the last byte before a lone ESC is the ESC key, and before an
// unfinished sequence is given up.
inline constexpr int kEscapeTimeoutMs = 25;
inline constexpr int kPartialSequenceTimeoutMs = 250;

// Takes over the terminal on the given descriptors (for tests: a pty).
// Events that arrived during the start-up queries (keys typed early) are
// appended to early. False when inFd is no terminal.
bool OpenTerminalSession(int inFd, int outFd, const TerminalSessionOptions& options, std::vector<TerminalEvent>& early);
// The same on the controlling terminal (/dev/tty).
bool OpenControllingTerminal(const TerminalSessionOptions& options, std::vector<TerminalEvent>& early);
bool TerminalSessionOpen();
// Milliseconds of the monotonic clock.
uint64_t MonotonicMs();
// Gives the terminal back as it was found; harmless when already done.
void CloseTerminalSession();
// Around a child program: the terminal in its normal state, then ours again:
// on the alternate screen, or (alternateScreen false) still on the normal
// screen over what the child wrote, with the input ours; a later call with
// true goes back to the alternate screen.
void SuspendTerminalSession();
void ResumeTerminalSession(bool alternateScreen = true);

const TerminalCapabilities& TerminalCaps();
// The terminal's size in cells and (0 when unknown) pixels.
void TerminalSize(int& columns, int& rows, int& pixelWidth, int& pixelHeight);
// A resize was signalled since the last call.
bool TakeTerminalResize();

// Sends bytes to the terminal: all of them, in one write where the kernel
// takes them.
void WriteRaw(std::string_view bytes);
// Reads what the terminal sent, parses it and applies the escape timeouts
// (nowMs from a monotonic clock); appends the events.
void ReadTerminalEvents(uint64_t nowMs, std::vector<TerminalEvent>& out);
// Sleeps until input arrives, a resize is signalled or timeoutMs passed
// (negative: no limit), but no longer than an unfinished escape sequence allows.
void WaitForTerminal(uint64_t nowMs, int timeoutMs);
// Ctrl-Z: gives the terminal back and stops as SIGTSTP does; continued
// (fg), takes the terminal again and has everything redrawn. In an orphaned
// process group, which may not stop, it only gives back and takes again.
void StopLikeAJob();
// Mouse reports carry pixels (mode 1016 is on).
bool TerminalPixelMouse();

// What a signal that ends the viewer does before the terminal is given
// back: end the children it started (sig to pass on, how long they may take)
// and say whether there were any. Installed by main from the host
// services; called in the signal handler, so it must be async-signal-safe.
using ChildrenEnder = bool (*)(int sig, int graceMs);
void SetChildrenEnder(ChildrenEnder ender);

void ResetTerminalSession();

}  // namespace qor
