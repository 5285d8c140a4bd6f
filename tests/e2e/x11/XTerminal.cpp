/*
 * Runs a terminal emulator on a virtual X server and drives it through external commands whose
 * output is read back through pipes or files. An XServer must exist first, since an XTerm takes
 * its display name from it; the name then goes into the child's environment and into each xdotool
 * or import command. Constructors report failure by leaving the display name or window id empty,
 * not by throwing. The emulator's window id, found after its start, is what pointer moves and
 * screenshots aim at, and the measured cell size sets how much a screenshot keeps. Destructors end
 * the child processes.
 */
#include "XTerminal.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace qor::x11 {

namespace {

bool OnPath(const char* tool) {
  const char* path = std::getenv("PATH");
  std::string all = path ? path : "/usr/bin:/bin";
  std::stringstream dirs(all);
  for (std::string d; std::getline(dirs, d, ':');)
    if (access((d + "/" + tool).c_str(), X_OK) == 0) return true;
  return false;
}

// Returns what the command wrote to standard output. The exit status is dropped, so a command that
// failed and one that printed nothing both give an empty string.
std::string Run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

// Monotonic time, so a change of the system clock neither shortens nor stretches the deadlines
// built on it.
long long NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

void SleepMs(int ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  // A signal can end nanosleep early; it then stores the time left in ts and the loop sleeps on
  // for that.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

// Asks with SIGTERM, polls for about a second (100 times 10 ms), then kills and waits, so that no
// zombie is left. Zero and negative numbers must not reach kill, where they mean process groups or
// every process that may be signalled.
void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    SleepMs(10);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

std::string MissingTools() {
  for (const char* tool : {"Xvfb", "xterm", "xdotool", "import"})
    if (!OnPath(tool)) return std::string(tool) + " is not installed (scripts/install-deps installs it)";
  // Without this font fontconfig would put another in its place, and the cells would change size.
  if (access("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", R_OK) != 0)
    return "the font DejaVu Sans Mono is not installed (fonts-dejavu-core)";
  return {};
}

bool MltermInstalled() { return OnPath("mlterm"); }

void XTerm::Pause(int ms) { SleepMs(ms); }

namespace {

// QOR_X11_DISPLAYS="FIRST-LAST": the display numbers this run may take
// (machines shared by several runs give each its own); false when unset.
bool DisplayRange(int& first, int& last) {
  const char* range = std::getenv("QOR_X11_DISPLAYS");
  // "91-94" gives 91 and 94; "91" alone, "94-91" and a negative start are refused. The outputs may
  // be half written then, so use them only on true.
  if (!range || std::sscanf(range, "%d-%d", &first, &last) != 2 || first < 0 || last < first) return false;
  return true;
}

// The server that holds display n: the process number in its lock file.
pid_t LockHolder(int n) {
  std::ifstream lock("/tmp/.X" + std::to_string(n) + "-lock");
  long pid = -1;
  lock >> pid;
  return static_cast<pid_t>(pid);
}

// Returns at once with the child's number; a failed exec shows only later, as an exit with 127.
// Descriptors above 2 stay open in the child, which -displayfd depends on.
pid_t StartXvfb(const std::vector<std::string>& where) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<std::string> args = {"Xvfb"};
    args.insert(args.end(), where.begin(), where.end());
    // With -noreset the server keeps its state when its last client leaves; each xdotool call is
    // such a short-lived client.
    for (const char* a : {"-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"}) args.push_back(a);
    std::vector<char*> a;
    // These pointers lead into the strings of args, which must not change from here to the exec.
    for (auto& s : args) a.push_back(s.data());
    a.push_back(nullptr);
    execvp("Xvfb", a.data());
    // Leaves without running the exit handlers or flushing the stdio buffers copied from the
    // parent.
    _exit(127);
  }
  return pid;
}

}  // namespace

XServer::XServer() {
  int first = 0, last = 0;
  if (DisplayRange(first, last)) {
    // The first display of the range that is free; all taken, wait a while
    // for one (tests running at once share the range).
    const long long end = NowMs() + 60000;
    while (display_.empty() && NowMs() < end) {
      for (int n = first; n <= last && display_.empty(); ++n) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0 || access(socket.c_str(), F_OK) == 0)
          continue;
        pid_ = StartXvfb({":" + std::to_string(n)});
        const long long ready = NowMs() + 10000;
        // Ends when the socket appears, ten seconds pass or the server exits; waitpid gives 0 only
        // while it is running.
        while (NowMs() < ready && access(socket.c_str(), F_OK) != 0 && waitpid(pid_, nullptr, WNOHANG) == 0)
          SleepMs(20);
        // Another run may have started the same display at the same moment:
        // the display is ours only where the lock names our server.
        if (access(socket.c_str(), F_OK) == 0 && waitpid(pid_, nullptr, WNOHANG) == 0 && LockHolder(n) == pid_) {
          display_ = ":" + std::to_string(n);
        } else {
          Stop(pid_);
          pid_ = -1;
        }
      }
      if (display_.empty()) SleepMs(200);
    }
    return;
  }
  // Xvfb picks a free display itself and writes its number to the pipe.
  int fds[2];
  if (pipe(fds) != 0) return;
  // The pipe's write end is inherited across exec; its number is passed on.
  pid_ = StartXvfb({"-displayfd", std::to_string(fds[1])});
  // With the parent's copy closed, read reports end of file if Xvfb dies, instead of leaving the
  // loop to run out its time.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const long long end = NowMs() + 10000;
  // The digits may come in pieces, so reading goes on to the newline: "1" could be the start of
  // "12".
  while (NowMs() < end && number.find('\n') == std::string::npos) {
    if (poll(&p, 1, 100) <= 0) continue;
    char c[16];
    const ssize_t n = read(fds[0], c, sizeof c);
    if (n <= 0) break;
    number.append(c, static_cast<size_t>(n));
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  if (!number.empty()) display_ = ":" + number;
}

XServer::~XServer() { Stop(pid_); }

XTerm::XTerm(const XServer& server, const std::vector<std::string>& options, const std::vector<std::string>& argv,
             const std::string& cwd, Emulator emulator)
    : display_(server.display()), emulator_(emulator) {
  if (display_.empty()) return;
  char pattern[] = "/tmp/qor-xdump-XXXXXX";
  // mkdtemp writes the real name into pattern. A directory for each terminal keeps its dumps apart
  // from those of others.
  if (!mkdtemp(pattern)) return;
  dumpDirectory_ = pattern;
  // mlterm without a scrollbar: its text area starts at the inner border.
  std::vector<std::string> args = {"mlterm", "-g", "80x25+0+0", "--sb=false", "--border=" + std::to_string(border_)};
  if (emulator == Emulator::kXterm)
    args = {"xterm",
            "-geometry",
            "80x25+0+0",
            "-fa",
            "DejaVu Sans Mono",
            "-fs",
            "9",
            "-b",
            std::to_string(border_),
            "-xrm",
            "XTerm*VT100.translations: #override Ctrl<Key>F12: print-immediate()",
            "-xrm",
            "XTerm*printFileImmediate: " + dumpDirectory_ + "/screen",
            "-xrm",
            "XTerm*printAttributes: 0"};
  args.insert(args.end(), options.begin(), options.end());
  // The emulator takes everything after -e as the command to run, so its own options must stand
  // before it.
  args.push_back("-e");
  args.insert(args.end(), argv.begin(), argv.end());
  pid_ = fork();
  if (pid_ == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("TERM", "xterm", 1);
    // Inherited from a shell inside tmux or screen, these could make the program believe it runs
    // in that multiplexer.
    unsetenv("TMUX");
    unsetenv("STY");
    unsetenv("COLORTERM");
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    if (!getenv("QOR_X11_DEBUG")) dup2(null, 2);
    std::vector<char*> a;
    for (auto& s : args) a.push_back(s.data());
    a.push_back(nullptr);
    execvp(a[0], a.data());
    _exit(127);
  }
  const long long end = NowMs() + 10000;
  // The window appears some time after the fork, so the search is repeated for up to ten seconds.
  // Of several ids the last is taken.
  while (NowMs() < end && window_.empty()) {
    std::string id = Xdotool("search --pid " + std::to_string(pid_));
    std::stringstream ids(id);
    std::string last;
    for (std::string w; ids >> w;) last = w;
    window_ = last;
    if (window_.empty()) Pause(50);
  }
  if (window_.empty()) return;
  // The cell size from the window's size: 80 x 25 cells and the border.
  for (int i = 0; i < 50; ++i) {
    const std::string g = Xdotool("getwindowgeometry --shell " + window_);
    const size_t w = g.find("WIDTH="), h = g.find("HEIGHT=");
    if (w != std::string::npos && h != std::string::npos) {
      // A window 564 pixels wide with a border of 2 gives (564 - 4) / 80 = 7 pixels for a cell.
      cellWidth_ = (std::atoi(g.c_str() + w + 6) - 2 * border_) / 80;
      cellHeight_ = (std::atoi(g.c_str() + h + 7) - 2 * border_) / 25;
      if (cellWidth_ > 0) break;
    }
    Pause(50);
  }
}

XTerm::~XTerm() {
  // The emulator must be gone before the directory is emptied, or a late dump could make rmdir
  // fail.
  Stop(pid_);
  if (!dumpDirectory_.empty()) {
    if (DIR* d = opendir(dumpDirectory_.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') unlink((dumpDirectory_ + "/" + e->d_name).c_str());
      closedir(d);
    }
    rmdir(dumpDirectory_.c_str());
  }
}

// The shell splits and interprets arguments, so callers pass plain words. Errors are discarded; a
// failed call returns whatever was printed, often nothing.
std::string XTerm::Xdotool(const std::string& arguments) {
  return Run("DISPLAY=" + display_ + " xdotool " + arguments + " 2>/dev/null");
}

void XTerm::MoveTo(int x, int y) {
  Xdotool("mousemove --window " + window_ + " " + std::to_string(x + border_) + " " + std::to_string(y + border_));
}

// 250 points make three calls of 100, 100 and 50; the 4 ms sleep after each move runs inside
// xdotool.
void XTerm::Sweep(const std::vector<std::pair<int, int>>& points) {
  // In batches: a command line has its limits.
  for (size_t at = 0; at < points.size(); at += 100) {
    std::string command;
    for (size_t i = at; i < points.size() && i < at + 100; ++i)
      command += "mousemove --window " + window_ + " " + std::to_string(points[i].first + border_) + " " +
                 std::to_string(points[i].second + border_) + " sleep 0.004 ";
    Xdotool(command);
  }
}

void XTerm::Press() { Xdotool("mousedown 1"); }
void XTerm::Release() { Xdotool("mouseup 1"); }

void XTerm::Click(int x, int y, int heldMs) {
  MoveTo(x, y);
  Pause(60);
  Press();
  Pause(heldMs);
  Release();
}

void XTerm::Key(const std::string& keysym) { Xdotool("key " + keysym); }

// Cuts the border off the window's picture. Each failure returns the empty image, width 0, so
// check that before using At.
Image XTerm::Shot() {
  Image full;
  const std::string ppm = Run("DISPLAY=" + display_ + " import -window " + window_ + " -depth 8 ppm:- 2>/dev/null");
  // P6, width, height, 255, then the bytes.
  std::istringstream in(ppm);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  if (magic != "P6" || w <= 0 || h <= 0 || max != 255) return full;
  // Exactly one whitespace byte separates the 255 from the pixels; skipping more could swallow
  // pixel bytes that look like blanks.
  in.get();
  const size_t start = static_cast<size_t>(in.tellg());
  // A picture cut short is refused here, before the row copies rely on its full size.
  if (ppm.size() < start + static_cast<size_t>(w) * h * 3) return full;
  Image area;
  area.width = 80 * cellWidth_;
  area.height = 25 * cellHeight_;
  if (area.width + border_ > w || area.height + border_ > h) return full;
  area.rgb.resize(static_cast<size_t>(area.width) * area.height * 3);
  // Row y comes from window row y + 2, two pixels in: with a window 564 wide, row 0 starts (2 *
  // 564 + 2) * 3 = 3390 bytes after the header.
  for (int y = 0; y < area.height; ++y)
    std::memcpy(&area.rgb[static_cast<size_t>(y) * area.width * 3],
                ppm.data() + start + (static_cast<size_t>(y + border_) * w + border_) * 3,
                static_cast<size_t>(area.width) * 3);
  return area;
}

// The key triggers the print-immediate binding set in the constructor, and xterm writes a file
// into the dump directory. It is looked for 40 times, 50 ms apart; no file gives no rows.
std::vector<std::string> XTerm::ScreenText() {
  if (emulator_ != Emulator::kXterm) return {};
  // The pointer must be over the window for the key to reach it.
  Key("ctrl+F12");
  std::vector<std::string> rows;
  for (int i = 0; i < 40 && rows.empty(); ++i) {
    Pause(50);
    DIR* d = opendir(dumpDirectory_.c_str());
    if (!d) break;
    std::string file;
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') file = dumpDirectory_ + "/" + e->d_name;
    closedir(d);
    if (file.empty()) continue;
    Pause(50);  // written in one go, but give it a moment
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    // Removed once read, so that the next call does not take this screen for a new one.
    unlink(file.c_str());
  }
  return rows;
}

// Takes at least one dump, even with ms at 0. When time runs out the last rows come back without a
// match, so a result that is not empty does not prove the text was found. Text wrapped over two
// rows does not match.
std::vector<std::string> XTerm::WaitForText(const std::string& what, int ms) {
  const long long end = NowMs() + ms;
  std::vector<std::string> rows;
  do {
    rows = ScreenText();
    for (const std::string& r : rows)
      if (r.find(what) != std::string::npos) return rows;
    Pause(200);
  } while (NowMs() < end);
  return rows;
}

}  // namespace qor::x11
