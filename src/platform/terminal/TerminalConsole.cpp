/*
 * Runs a text console on the controlling terminal: screens go out as escape sequences, and
 * terminal events come back as polled frames of shift state, key bytes and mouse position. Start
 * has to succeed first; before it and after Shutdown, drawing and polling do nothing. Input passes
 * through two queues, events_ as read and frames_ as FramesForEvent makes them, while producer_
 * carries held Alt, buttons and pointer cell from one event to the next. Renderer, own graphics
 * and producer share one placement, which TakeTerminalSize renews at a start, a resize or a
 * resume.
 */
#include "platform/terminal/TerminalConsole.h"

#include <time.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "base/LocaleEncoding.h"
#include "platform/terminal/TerminalDescription.h"
#include "platform/terminal/TerminalGraphics.h"
#include "platform/terminal/TerminalKeyMap.h"
#include "platform/terminal/TerminalSession.h"

namespace qor {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Fewer than 8 colours: as terminfo says, or else as the name suggests.
bool MonochromeTerminal(const TerminalEnvironment& env) {
  if (env.colours >= 0) return env.colours < 8;
  const std::string t = Lower(env.term);
  return t == "dumb" || t == "vt52" || t == "vt100" || t == "vt102" || t == "vt220" || EndsWith(t, "-m") ||
         EndsWith(t, "-mono");
}

constexpr uint8_t kScanF9 = 0x43;
constexpr uint8_t kScanWheelUp = 0x48;
constexpr uint8_t kScanWheelDown = 0x50;

// Alt comes from the tracked key state, not from the modifiers; KeyFrames adds it itself for
// hotkeys.
uint8_t ShiftBits(const FrameProducerState& s, uint8_t modifiers) {
  uint8_t bits = s.altHeld ? kShiftStateAlt : 0;
  if (modifiers & kModShift) bits |= kShiftStateLeftShift;
  if (modifiers & kModCtrl) bits |= kShiftStateCtrl;
  return bits;
}

PollFrame ShiftOnly(uint8_t shift) {
  PollFrame f;
  f.shiftState = shift;
  return f;
}

// Clamps to 0 .. limit - 1, so a pointer beside the screen lands on its nearest edge cell: with
// limit 80, -3 gives 0 and 95 gives 79.
uint16_t Within(int v, int limit) { return static_cast<uint16_t>(v < 0 ? 0 : v >= limit ? limit - 1 : v); }

void PlaceMouse(FrameProducerState& s, const TerminalEvent& e) {
  if (e.pixels && s.cellWidth > 0 && s.cellHeight > 0) {
    // Pixels of the screen: outside it the pointer stays on its edge.
    const int x = std::clamp(e.x - s.originColumn * s.cellWidth, 0, kScreenColumns * s.cellWidth - 1);
    const int y = std::clamp(e.y - s.originRow * s.cellHeight, 0, kScreenRows * s.cellHeight - 1);
    // With cells 10 pixels wide and the screen starting at column 2, pixel 47 becomes 27: cell 2,
    // and fraction (7 + 0.5) / 10 = 0.75. The half pixel keeps the fraction strictly between 0 and
    // 1.
    s.cellX = static_cast<uint16_t>(x / s.cellWidth);
    s.cellY = static_cast<uint16_t>(y / s.cellHeight);
    s.fracX = (static_cast<float>(x % s.cellWidth) + 0.5f) / static_cast<float>(s.cellWidth);
    s.fracY = (static_cast<float>(y % s.cellHeight) + 0.5f) / static_cast<float>(s.cellHeight);
  } else {
    s.cellX = Within(e.x - s.originColumn, kScreenColumns);
    s.cellY = Within(e.y - s.originRow, kScreenRows);
    // A report in cells says nothing finer, so the middle of the cell is taken.
    s.fracX = s.fracY = 0.5f;
  }
}

PollFrame MouseFrame(const FrameProducerState& s) {
  PollFrame f;
  f.shiftState = s.altHeld ? kShiftStateAlt : 0;
  f.mouseValid = true;
  f.cellX = s.cellX;
  f.cellY = s.cellY;
  f.fracX = s.fracX;
  f.fracY = s.fracY;
  f.buttons = s.buttons;
  return f;
}

void KeyFrames(FrameProducerState& s, const TerminalEvent& e, std::deque<PollFrame>& frames) {
  if (e.character == 0 && e.scanCode == kScanF9 && e.modifiers == 0) {
    // Most terminals never show a lone Alt press; F9 stands for it.
    frames.push_back(ShiftOnly(kShiftStateAlt));
    // Back to what held before F9: a real Alt that is still down stays down.
    frames.push_back(ShiftOnly(s.altHeld ? kShiftStateAlt : 0));
    return;
  }
  PollFrame key = ShiftOnly(ShiftBits(s, e.modifiers));
  key.fromPaste = e.pasted;
  // A character is one byte; a key without one is two, a zero and then its scan code.
  key.keyCount = e.character != 0 ? 1 : 2;
  key.keyBytes[0] = e.character;
  key.keyBytes[1] = e.character != 0 ? 0 : e.scanCode;
  // Once the terminal has reported Alt itself, its press and release make these frames already,
  // and adding them here would double them.
  if (e.character == 0 && IsAltHotkeyScanCode(e.scanCode) && (e.modifiers & kModAlt) && !s.realAltKeys) {
    // The terminal sent Alt+letter as one sequence; the menus expect Alt
    // to go down first and up afterwards, each seen by a poll of its own.
    key.shiftState |= kShiftStateAlt;
    frames.push_back(ShiftOnly(kShiftStateAlt));
    frames.push_back(key);
    frames.push_back(ShiftOnly(0));
    return;
  }
  frames.push_back(key);
}

}  // namespace

TerminalEnvironment ReadTerminalEnvironment() {
  TerminalEnvironment env;
  env.term = Env("TERM");
  env.colorTerm = Env("COLORTERM");
  env.charset = LocaleCharset();
  env.noColor = !Env("NO_COLOR").empty();
  env.colours = LookUpTerminfo(env.term).colours;
  // tmux calls itself "screen" too, but says so in TMUX.
  env.gnuScreen = !Env("STY").empty() || (env.term.rfind("screen", 0) == 0 && Env("TMUX").empty());
  return env;
}

RendererOptions ChooseRendererOptions(const TerminalEnvironment& env, const TerminalOptions& options) {
  RendererOptions r;
  const std::string colorTerm = Lower(env.colorTerm);
  // The order matters: a wish for monochrome beats whatever COLORTERM claims, and true colour is
  // left out for an own palette and under GNU screen.
  if (options.forceMonochrome || env.noColor || MonochromeTerminal(env))
    r.colours = ColourMode::kMonochrome;
  else if (!options.ownPalette && !env.gnuScreen && (colorTerm == "truecolor" || colorTerm == "24bit"))
    r.colours = ColourMode::kTrueColour;
  else
    r.colours = ColourMode::kAnsi16;
  // The character set's name (of a locale's name the part after '.') without
  // case, '-' or '_': "de_DE.ISO-8859-15", "iso885915" and "LATIN9" alike.
  std::string name = env.charset;
  if (const size_t dot = name.find('.'); dot != std::string::npos) name = name.substr(dot + 1);
  // Cuts a locale's modifier: "de_DE.ISO-8859-15@euro" is "ISO-8859-15" by now and "iso885915"
  // after the loop, which picks Latin-9. A name not listed below ends at ASCII.
  if (const size_t at = name.find('@'); at != std::string::npos) name.resize(at);
  std::string charset;
  for (char c : Lower(name))
    if (c != '-' && c != '_') charset += c;
  if (charset == "utf8")
    r.glyphs = GlyphSet::kUtf8;
  else if (charset == "iso88591" || charset == "latin1")
    r.glyphs = GlyphSet::kLatin1;
  else if (charset == "iso885915" || charset == "latin9")
    r.glyphs = GlyphSet::kLatin9;
  else
    r.glyphs = GlyphSet::kAscii;
  return r;
}

// A pasted Ctrl-Z is not a suspend key, so pasting text that holds one cannot stop the program.
bool IsSuspendKey(const TerminalEvent& e) {
  constexpr uint8_t kCtrlZ = 0x1A;
  return e.kind == TerminalEventKind::kKey && e.character == kCtrlZ && !e.pasted;
}

// Appends the frames one event stands for, in the order they must be polled: none for replies and
// focus changes, up to three for an Alt hotkey.
void FramesForEvent(FrameProducerState& s, const TerminalEvent& e, std::deque<PollFrame>& frames) {
  switch (e.kind) {
    case TerminalEventKind::kKey: KeyFrames(s, e, frames); return;
    case TerminalEventKind::kAltPress:
      s.altHeld = true;
      // From here on KeyFrames no longer puts an Alt press and release of its own around hotkeys.
      s.realAltKeys = true;
      frames.push_back(ShiftOnly(kShiftStateAlt));
      return;
    case TerminalEventKind::kAltRelease:
      s.altHeld = false;
      s.realAltKeys = true;
      frames.push_back(ShiftOnly(0));
      return;
    case TerminalEventKind::kMouse: {
      PlaceMouse(s, e);
      // Buttons 0, 1 and 2 become bits 1, 2 and 4; a higher number has no bit and leaves the state
      // unchanged on a press.
      const uint8_t bit = static_cast<uint8_t>(e.button < 3 ? 1u << e.button : 0u);
      switch (e.action) {
        case MouseAction::kPress: s.buttons |= bit; break;
        // A release that does not name one of the three buttons lets go of all of them.
        case MouseAction::kRelease: s.buttons = e.button < 3 ? static_cast<uint8_t>(s.buttons & ~bit) : 0; break;
        case MouseAction::kMotion:
          // Motion without a button: whatever release was missed, none is held.
          if (e.button >= 3) s.buttons = 0;
          break;
        case MouseAction::kWheelUp:
        case MouseAction::kWheelDown: {
          // A wheel turn goes out as a key at the pointer's position. It returns from here, as the
          // mouse frame after the switch would report the same event twice.
          PollFrame f = MouseFrame(s);
          f.keyCount = 2;
          f.keyBytes[1] = e.action == MouseAction::kWheelUp ? kScanWheelUp : kScanWheelDown;
          f.fromWheel = true;
          frames.push_back(f);
          return;
        }
      }
      frames.push_back(MouseFrame(s));
      return;
    }
    case TerminalEventKind::kReply:
    case TerminalEventKind::kFocus: return;
  }
}

// Colours and glyphs are settled from the environment alone, before a terminal is open; Start then
// derives the input's encoding from the glyph set.
TerminalConsole::TerminalConsole(const TerminalOptions& options) : options_(options) {
  const RendererOptions r = ChooseRendererOptions(ReadTerminalEnvironment(), options);
  monochrome_ = r.colours == ColourMode::kMonochrome;
  ResetTerminalRenderer(renderer_, r);
}

// Its own Shutdown: a derived class has already been destroyed by now.
TerminalConsole::~TerminalConsole() { TerminalConsole::Shutdown(); }

bool TerminalConsole::Start() {
  TerminalSessionOptions session;
  session.mouse = !options_.noMouse;
  session.latin1Input = renderer_.options.glyphs != GlyphSet::kUtf8;
  std::vector<TerminalEvent> early;
  // On failure started_ stays false, so the destructor's Shutdown has nothing to undo.
  if (!OpenControllingTerminal(session, early)) return false;
  started_ = true;
  const TerminalCapabilities& caps = TerminalCaps();
  renderer_.options.synchronizedUpdate = caps.synchronizedOutput;
  // Events that came with the opening are queued ahead of anything read later, which keeps the
  // input in order.
  for (auto& e : early) events_.push_back(std::move(e));
  const TerminalEnvironment env = ReadTerminalEnvironment();
  const bool insideTmux = !Env("TMUX").empty();
  const PictureEnvironment where{env.term,   env.colorTerm, !Env("STY").empty(),
                                 insideTmux, env.colours,   !Env("MLTERM").empty()};
  ownGraphics_ = std::make_unique<TerminalGraphics>(ChooseGraphicsMethod(caps, insideTmux), caps, WriteRaw, where);
  // Pictures go to the terminal behind the renderer's back: once one covers
  // the text, and again once it is gone, the renderer knows nothing of the
  // cells, the cursor or the colours in effect.
  ownGraphics_->SetTextPause([this](bool) { InvalidateTerminalScreen(renderer_); });
  ownGraphics_->SetSizeNotice([this] {
    output_.clear();
    RenderSizeNotice(renderer_, output_);
    WriteRaw(output_);
  });
  // Graphics set before Start stay in use; the own ones only fill the gap.
  if (!graphics_) graphics_ = ownGraphics_.get();
  // Has to follow the creation of ownGraphics_, which gets its placement and cell size there.
  TakeTerminalSize();
  return true;
}

void TerminalConsole::TakeTerminalSize() {
  int columns = 0, rows = 0, pw = 0, ph = 0;
  TerminalSize(columns, rows, pw, ph);
  SetTerminalSize(renderer_, columns, rows);
  producer_.cellWidth = TerminalCaps().cellWidth;
  producer_.cellHeight = TerminalCaps().cellHeight;
  // Without a cell size from the terminal, the window's pixels are divided among the cells: 1280
  // pixels over 160 columns make 8. If the window reports too few pixels, the size stays 0 and
  // PlaceMouse works in whole cells.
  if (TerminalCaps().cellWidth == 0 && pw >= columns && ph >= rows) {
    producer_.cellWidth = pw / columns;
    producer_.cellHeight = ph / rows;
  }
  // Read only after SetTerminalSize, so that the mouse is measured from the origin that goes with
  // the new size.
  producer_.originColumn = renderer_.placement.originColumn;
  producer_.originRow = renderer_.placement.originRow;
  if (ownGraphics_) ownGraphics_->SetPlacement(renderer_.placement, producer_.cellWidth, producer_.cellHeight);
}

void TerminalConsole::CheckResize() {
  if (!TakeTerminalResize()) return;
  TakeTerminalSize();
  lostPicture_ = true;
}

void TerminalConsole::PresentText(const TextScreen& screen) {
  if (!started_) return;
  CheckResize();
  output_.clear();
  RenderTextScreen(renderer_, screen, output_);
  // The whole frame in one write.
  if (!output_.empty()) WriteRaw(output_);
}

void TerminalConsole::TakeEvents() {
  incoming_.clear();
  ReadTerminalEvents(NowMs(), incoming_);
  for (auto& e : incoming_) events_.push_back(std::move(e));
}

// Hands out one frame a call. Frames already made go first and nothing is read until they are used
// up, so the three frames of a hotkey reach three polls. The loop goes on past events that yield
// no frame.
bool TerminalConsole::NextFrame(PollFrame& frame) {
  if (!started_) return false;
  CheckResize();
  if (frames_.empty()) {
    TakeEvents();
    while (frames_.empty() && !events_.empty()) {
      const TerminalEvent e = std::move(events_.front());
      events_.pop_front();
      // Only the last of a run of pointer movements matters.
      const bool motion = e.kind == TerminalEventKind::kMouse && e.action == MouseAction::kMotion;
      // Only neighbours in the queue are merged: motion, motion, press, motion loses just the
      // first, so the press still follows the position it belongs to.
      if (motion && !events_.empty() && events_.front().kind == TerminalEventKind::kMouse &&
          events_.front().action == MouseAction::kMotion)
        continue;
      if (IsSuspendKey(e)) {
        // Raw mode keeps the terminal from turning Ctrl-Z into a stop; the
        // viewer stops itself, as less and vim do. Whatever was typed
        // before the stop is of no use after it.
        StopLikeAJob();
        events_.clear();
        // A release during the stop would never be seen here, and the button or Alt would seem
        // held for good.
        producer_.buttons = 0;
        producer_.altHeld = false;
        continue;
      }
      FramesForEvent(producer_, e, frames_);
    }
  }
  if (frames_.empty()) return false;
  frame = frames_.front();
  frames_.pop_front();
  // The frame itself still goes out, only without a valid pointer.
  if (options_.noMouse) frame.mouseValid = false;
  return true;
}

// Returns at once while anything is queued; otherwise input already read would sit until the
// terminal sent more or the time ran out.
void TerminalConsole::WaitForInput(int timeoutMs) {
  if (!frames_.empty() || !events_.empty()) return;
  WaitForTerminal(NowMs(), timeoutMs);
}

void TerminalConsole::Bell() {
  if (!options_.noBell) WriteRaw("\a");
}

uint64_t TerminalConsole::NowMs() { return MonotonicMs(); }

void TerminalConsole::Delay(int ms) {
  if (ms <= 0) return;
  // 1500 ms become 1 s and 500000000 ns. When a signal interrupts the sleep, nanosleep stores the
  // time left in ts, so the loop sleeps just the remainder.
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void TerminalConsole::Suspend() {
  if (!started_) return;
  // The picture goes first, while the session can still write to the terminal.
  if (graphics_) graphics_->Remove();
  SuspendTerminalSession();
}

// Ends a Suspend, or the overlay that ResumeOverOutput began; that overlay is erased before the
// session is resumed, while the child's output is still on the screen.
void TerminalConsole::Resume() {
  if (!started_) return;
  if (renderer_.overlay) {
    // The message box leaves the child's output as the child left it.
    output_.clear();
    EraseOverlay(renderer_, output_);
    WriteRaw(output_);
  }
  ResumeTerminalSession(true);
  if (renderer_.overlay) EndOverlay(renderer_);
  TakeTerminalSize();
  producer_.buttons = 0;
  producer_.altHeld = false;
  // Events and frames from before the resume are dropped, so that old keys do not act on the
  // screen now shown.
  events_.clear();
  frames_.clear();
}

// Takes the terminal back with the child's output left in view and the active text screen as an
// overlay on it; Resume ends that state.
void TerminalConsole::ResumeOverOutput() {
  if (!started_) return;
  ResumeTerminalSession(false);
  // The size may have changed while the child ran, so it is taken before the overlay begins.
  TakeTerminalSize();
  BeginOverlay(renderer_, ActiveTextScreen());
  producer_.buttons = 0;
  producer_.altHeld = false;
  events_.clear();
  frames_.clear();
}

// Clearing started_ makes a second call do nothing, as when the destructor follows an explicit
// Shutdown.
void TerminalConsole::Shutdown() {
  if (!started_) return;
  if (graphics_) graphics_->Remove();
  started_ = false;
  CloseTerminalSession();
}

// Gives null when the terminal cannot be opened; otherwise the console is already started and
// belongs to the caller.
std::unique_ptr<Console> CreateTerminalConsole(const TerminalOptions& options) {
  auto console = std::make_unique<TerminalConsole>(options);
  if (!console->Start()) return nullptr;
  return console;
}

}  // namespace qor
