#pragma once
// The in-memory console: input comes from a script of frames, the text
// screen is kept as presented, time is simulated. Tests drive the real
// program through it.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Console.h"
#include "support/MemoryGraphics.h"

namespace qor {

// Thrown by the double when the program asks for input past the end of its
// script; the test harness catches it. Program code never sees it.
struct ScriptEnded {};

class MemoryConsole : public Console {
 public:
  // Script steps, taken one per poll in order.
  void Key(uint8_t character);                         // a character key
  void Extended(uint8_t scanCode, uint8_t shift = 0);  // 0 and a scan code
  void Keys(std::string_view cp437);                   // one character key per byte
  void Paste(std::string_view cp437);                  // the same, as pasted text
  void AltKey(char letter);                            // Alt down, Alt+letter, Alt up
  void AltTap();                                       // Alt down, Alt up
  void MouseMove(int x, int y);
  void MousePress(int x, int y, int button = 0);
  void MouseRelease(int x, int y, int button = 0);
  void Click(int x, int y, int button = 0);  // press, then release
  void Wheel(int notches);                   // negative: up
  void Idle(int polls = 1);                  // polls that find nothing
  void Check(std::function<void()> check);   // runs when reached
  void Raw(const PollFrame& frame);
  bool ScriptDone() const { return steps_.empty(); }

  // What the program showed.
  const TextScreen& Shown() const { return shown_; }
  std::string RowText(int row) const;                       // UTF-8, trailing blanks kept
  std::string Cells(int column, int row, int count) const;  // UTF-8
  uint8_t Attribute(int column, int row) const;
  int presents = 0;
  int bells = 0;
  int suspends = 0;
  int resumes = 0, resumesOverOutput = 0;
  bool monochrome = false;
  bool mouse = true;
  bool shutDown = false;

  void PresentText(const TextScreen& screen) override;
  bool NextFrame(PollFrame& frame) override;
  // A wait without a limit ends with the next step of the script, taken to
  // come one idle step later.
  void WaitForInput(int timeoutMs) override {
    waits.push_back(timeoutMs);
    now_ += static_cast<uint64_t>(timeoutMs < 0 ? kIdleStepMs : timeoutMs);
  }
  static constexpr int kIdleStepMs = 10;
  std::vector<int> waits;  // the limit of every wait for input, kWaitForInput for none
  bool MousePresent() const override { return mouse; }
  bool Monochrome() const override { return monochrome; }
  void Bell() override { ++bells; }
  uint64_t NowMs() override { return now_; }
  void Delay(int ms) override { now_ += static_cast<uint64_t>(ms); }
  void Suspend() override { ++suspends; }
  void Resume() override { ++resumes; }
  void ResumeOverOutput() override { ++resumesOverOutput; }
  void Shutdown() override { shutDown = true; }
  // What the program gave the clipboard, in order.
  void CopyToClipboard(std::string_view utf8) override { copied.emplace_back(utf8); }
  std::vector<std::string> copied;
  // Pictures are shown to an in-memory presenter the tests can look at.
  GraphicsPresenter* Graphics() override { return &graphics; }
  MemoryGraphics graphics;

 private:
  struct Step {
    bool idle = false;
    PollFrame frame;
    std::function<void()> check;
  };
  void Push(const PollFrame& f);
  PollFrame MouseFrame(int x, int y, uint8_t buttons);
  std::deque<Step> steps_;
  TextScreen shown_;
  uint8_t buttons_ = 0;
  int mouseX_ = 0, mouseY_ = 0;
  uint64_t now_ = 0;
};

}  // namespace qor
