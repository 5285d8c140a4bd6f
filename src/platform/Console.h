#pragma once
// The console adapter: what a back end (the real terminal, or the in-memory
// double of the tests) offers the machine emulation. Narrow on purpose.
#include <cstdint>
#include <string_view>

#include "platform/TextScreen.h"

namespace qor {

// One poll's worth of input as the PC would have seen it: the shift-state
// byte at that moment, at most one DOS key (a character, or 0 and a scan
// code), and at most one mouse report.
struct PollFrame {
  uint8_t shiftState = 0;
  uint8_t keyCount = 0;  // 0, 1 (character) or 2 (0, scan code)
  uint8_t keyBytes[2] = {0, 0};
  bool fromWheel = false;   // the key stands for a wheel notch
  bool fromPaste = false;   // the key is a character of pasted text
  bool mouseValid = false;  // the frame carries a mouse report
  uint16_t cellX = 0;       // 0-based screen cell of the pointer
  uint16_t cellY = 0;
  float fracX = 0.5f;  // position inside that cell, 0..1 (0.5 if unknown)
  float fracY = 0.5f;
  uint8_t buttons = 0;  // buttons held after this report: bit 0 left, 1 right, 2 middle
};

class GraphicsPresenter;

// A wait for input without a time limit.
inline constexpr int kWaitForInput = -1;

class Console {
 public:
  virtual ~Console() = default;
  // Shows the text screen; only cells that changed since the last call cost output.
  virtual void PresentText(const TextScreen& screen) = 0;
  // Takes the next input frame without waiting; false when there is none.
  virtual bool NextFrame(PollFrame& frame) = 0;
  // Waits until input may be there or timeoutMs passed (the idle pause);
  // kWaitForInput: as long as it takes.
  virtual void WaitForInput(int timeoutMs) = 0;
  virtual bool MousePresent() const = 0;
  virtual bool Monochrome() const = 0;
  virtual void Bell() = 0;
  // Milliseconds of a monotonic clock and a real (or, in tests, simulated) delay.
  virtual uint64_t NowMs() = 0;
  virtual void Delay(int ms) = 0;
  // Gives the terminal back while an external program runs, and takes it again.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // After the program: the input is ours again, but what it wrote stays in
  // view and only what the text screen changes from now on is drawn over it
  // (a message box), until Resume shows the whole screen again.
  virtual void ResumeOverOutput() { Resume(); }
  // Restores the terminal for good; called once on every way out.
  virtual void Shutdown() = 0;
  // Where pictures are shown; null when the back end cannot show graphics.
  virtual GraphicsPresenter* Graphics() { return nullptr; }
  // True once after the back end lost what it showed (a resize, say): the
  // next graphics frame must then be sent whole.
  virtual bool TakeLostPicture() { return false; }
  // Gives UTF-8 text to the clipboard of the terminal, where it takes it
  // (a back end without one drops it).
  virtual void CopyToClipboard(std::string_view utf8) { static_cast<void>(utf8); }
};

// A console that shows nothing and reads nothing: the program runs headless.
class NullConsole : public Console {
 public:
  void PresentText(const TextScreen&) override {}
  bool NextFrame(PollFrame&) override { return false; }
  void WaitForInput(int) override {}
  bool MousePresent() const override { return false; }
  bool Monochrome() const override { return false; }
  void Bell() override {}
  uint64_t NowMs() override { return now_; }
  void Delay(int ms) override { now_ += static_cast<uint64_t>(ms); }
  void Suspend() override {}
  void Resume() override {}
  void Shutdown() override {}
  void CopyToClipboard(std::string_view) override {}

 private:
  uint64_t now_ = 0;
};

}  // namespace qor
