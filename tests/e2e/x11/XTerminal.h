#pragma once
// A real xterm on a virtual X server of its own (Xvfb on a free display),
// driven as a person would: the pointer and keys through xdotool, the window
// read back as pixels through ImageMagick's import, its text through
// xterm's own screen dump. Needs Debian's xvfb, xterm, xdotool, imagemagick
// and fonts-dejavu-core (scripts/install-deps installs them).
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qor::x11 {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// QOR_X11_DISPLAYS="91-94" makes the servers take displays of that range only;
// QOR_X11_DEBUG=1 lets the terminal's error output through.

// Why the tools cannot run here, or empty when they can.
std::string MissingTools();

class XServer {
 public:
  XServer();  // starts Xvfb; display() is empty when that failed
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// mlterm is installed (Debian's mlterm; the tests in it skip without).
bool MltermInstalled();

class XTerm {
 public:
  enum class Emulator { kXterm, kMlterm };
  // Starts xterm (or mlterm) 80 x 25 at the screen's corner running argv
  // in cwd, with the extra options (e.g. {"-ti", "vt340"}). mlterm has no
  // screen dump: WaitForText gives nothing there.
  XTerm(const XServer& server, const std::vector<std::string>& options, const std::vector<std::string>& argv,
        const std::string& cwd, Emulator emulator = Emulator::kXterm);
  ~XTerm();
  XTerm(const XTerm&) = delete;
  XTerm& operator=(const XTerm&) = delete;
  bool started() const { return !window_.empty(); }
  int cellWidth() const { return cellWidth_; }
  int cellHeight() const { return cellHeight_; }

  // Pointer positions are pixels of the text area (inside the border).
  void MoveTo(int x, int y);
  // One xdotool call moving through all the points, a few ms apart.
  void Sweep(const std::vector<std::pair<int, int>>& points);
  void Press();
  void Release();
  void Click(int x, int y, int heldMs = 80);
  void Key(const std::string& keysym);  // the pointer must be over the window
  // The text area's pixels.
  Image Shot();
  // The screen's text as xterm dumps it (UTF-8 rows), waiting until one row
  // holds what (or ms passed); empty on failure.
  std::vector<std::string> WaitForText(const std::string& what, int ms);
  static void Pause(int ms);

 private:
  std::string Xdotool(const std::string& arguments);
  std::vector<std::string> ScreenText();
  std::string display_;
  Emulator emulator_;
  std::string window_;
  std::string dumpDirectory_;
  pid_t pid_ = -1;
  int border_ = 2;
  int cellWidth_ = 0, cellHeight_ = 0;
};

}  // namespace qor::x11
