#pragma once
// The console on a real terminal: the text screen drawn by the renderer,
// terminal events turned into the polls a PC keyboard and mouse driver gave.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/terminal/TerminalInputParser.h"
#include "platform/terminal/TerminalRenderer.h"

namespace qor {

class TerminalGraphics;

struct TerminalOptions {
  bool noMouse = false;          // no mouse reporting; the program sees no mouse
  bool noBell = false;           // the speaker stays silent
  bool ownPalette = false;       // the terminal's 16 colours even where 24-bit colour is offered
  bool forceMonochrome = false;  // draw as a monochrome adapter
};

// What the program's environment says about the terminal.
struct TerminalEnvironment {
  std::string term;        // TERM
  std::string colorTerm;   // COLORTERM
  std::string charset;     // the locale's character set (nl_langinfo(CODESET))
  bool noColor = false;    // NO_COLOR set and not empty
  int colours = -1;        // the terminfo entry's colour count, -1 when unknown
  bool gnuScreen = false;  // inside GNU screen, which has no 24-bit colour (4.x)
};
TerminalEnvironment ReadTerminalEnvironment();
// The colour mode and glyph set that environment and options call for.
RendererOptions ChooseRendererOptions(const TerminalEnvironment& env, const TerminalOptions& options);

// BIOS shift-state bits the frames carry.
inline constexpr uint8_t kShiftStateRightShift = 0x01;
inline constexpr uint8_t kShiftStateLeftShift = 0x02;
inline constexpr uint8_t kShiftStateCtrl = 0x04;
inline constexpr uint8_t kShiftStateAlt = 0x08;

// Turning terminal events into poll frames. Plain state, testable alone.
struct FrameProducerState {
  uint8_t buttons = 0;       // held now: bit 0 left, 1 right, 2 middle
  bool altHeld = false;      // the terminal reports the Alt key itself
  bool realAltKeys = false;  // ... and has done so: no Alt polls are made up
  uint16_t cellX = 0, cellY = 0;
  float fracX = 0.5f, fracY = 0.5f;
  int cellWidth = 0, cellHeight = 0;    // pixels per cell for pixel reports
  int originColumn = 0, originRow = 0;  // the screen's top-left cell on a larger terminal
};

// Appends the frames an event stands for: Alt+letter as Alt down, the key
// with Alt held, Alt up; F9 as a lone Alt press and release; a wheel notch
// as Up or Down from the wheel; every mouse report with the buttons held,
// its position on the screen (a larger terminal shows it centred).
void FramesForEvent(FrameProducerState& state, const TerminalEvent& event, std::deque<PollFrame>& frames);

// Ctrl-Z typed (not pasted): the key that suspends the viewer as a job.
bool IsSuspendKey(const TerminalEvent& event);

class TerminalConsole : public Console {
 public:
  explicit TerminalConsole(const TerminalOptions& options);
  ~TerminalConsole() override;
  // Takes over the controlling terminal; false when there is none.
  bool Start();

  void PresentText(const TextScreen& screen) override;
  bool NextFrame(PollFrame& frame) override;
  void WaitForInput(int timeoutMs) override;
  bool MousePresent() const override { return !options_.noMouse; }
  bool Monochrome() const override { return monochrome_; }
  void Bell() override;
  uint64_t NowMs() override;
  void Delay(int ms) override;
  void Suspend() override;
  void Resume() override;
  void ResumeOverOutput() override;
  void Shutdown() override;
  GraphicsPresenter* Graphics() override { return graphics_; }
  // OSC 52 (TerminalClipboard.cpp).
  void CopyToClipboard(std::string_view utf8) override;
  bool TakeLostPicture() override {
    const bool lost = lostPicture_;
    lostPicture_ = false;
    return lost;
  }

  // Pictures are shown by the method the terminal answered for; another
  // presenter can be put in its place.
  void SetGraphics(GraphicsPresenter* graphics) { graphics_ = graphics; }

 private:
  void CheckResize();
  void TakeTerminalSize();  // the renderer's size and, failing a report, the cell size
  void TakeEvents();

  TerminalOptions options_;
  bool monochrome_ = false;
  bool started_ = false;
  bool lostPicture_ = false;
  TerminalRendererState renderer_;
  FrameProducerState producer_;
  std::vector<TerminalEvent> incoming_;
  std::deque<TerminalEvent> events_;
  std::deque<PollFrame> frames_;
  std::string output_;
  GraphicsPresenter* graphics_ = nullptr;
  std::unique_ptr<TerminalGraphics> ownGraphics_;  // pictures on this terminal
};

// The terminal back end, started; null when there is no terminal.
std::unique_ptr<Console> CreateTerminalConsole(const TerminalOptions& options);

}  // namespace qor
