#include "platform/terminal/TerminalSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qor {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
constexpr size_t kRestoreCapacity = 256;

struct SessionState {
  int inFd = -1;
  int outFd = -1;
  bool ownsFd = false;  // opened /dev/tty ourselves
  bool open = false;
  bool suspended = false;
  termios saved{};
  TerminalSessionOptions options;
  TerminalCapabilities caps;
  bool kittyPushed = false;
  bool pixelMouse = false;
  bool alternate = false;       // on the alternate screen (not over a child's output)
  std::string metaOn, metaOff;  // metaSendsEscape for the terminal outside a multiplexer
  TerminalInputState parser;
  uint64_t lastByteMs = 0;
  bool pollFoundNothing = false;  // the last wait timed out: a read would find nothing
  bool hungUp = false;            // the wait saw the terminal's side closed
  int wakePipe[2] = {-1, -1};
  struct sigaction previous[kSignalCount] = {};
  struct sigaction previousWinch = {};
  struct sigaction previousStop = {};
  struct sigaction previousContinue = {};
  bool handlersInstalled = false;
  bool atexitRegistered = false;
};
SessionState session;

// Read by the signal handlers: only plain data, set up before they are installed.
volatile sig_atomic_t restoreArmed = 0;
volatile sig_atomic_t resizePending = 0;
volatile sig_atomic_t childRunning = 0;
int restoreFd = -1;
termios restoreTermios{};
char restoreBytes[kRestoreCapacity];
size_t restoreLength = 0;
int wakeFd = -1;
// What takes the terminal again after a stop (SIGCONT): raw mode and the modes.
termios rawTermios{};
char enterBytes[kRestoreCapacity];
size_t enterLength = 0;
volatile sig_atomic_t givenBackForStop = 0;
ChildrenEnder childrenEnder = nullptr;
// A child has ended the viewer's wait for it: how long it may take to end.
constexpr int kChildGraceMs = 2000;

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      return;  // the terminal is gone
    }
  }
}

void WriteFromSignal(const char* p, size_t left) {
  while (left > 0) {
    const ssize_t n = write(restoreFd, p, left);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

// Settings and writes from the background (the user's shell or a child has
// the terminal) would stop us with SIGTTOU: it is ignored from here on.
void IgnoreTerminalStops() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, nullptr);
}

// Async-signal-safe: write and tcsetattr only.
void RestoreFromSignal() {
  if (!restoreArmed) return;
  restoreArmed = 0;
  WriteFromSignal(restoreBytes, restoreLength);
  tcsetattr(restoreFd, TCSANOW, &restoreTermios);
}

void OnFatalSignal(int sig) {
  // While a child program runs in the normal terminal mode, Ctrl-C and
  // Ctrl-\ reach us too; they are meant for the child.
  if (childRunning && (sig == SIGINT || sig == SIGQUIT)) return;
  const int savedErrno = errno;
  IgnoreTerminalStops();
  // A program or print command we started ends with us, and is reaped
  // before the terminal is given back; the terminal is ours again first.
  if (childrenEnder && childrenEnder(sig == SIGHUP ? SIGHUP : SIGTERM, kChildGraceMs) && restoreFd >= 0)
    tcsetpgrp(restoreFd, getpgrp());
  RestoreFromSignal();
  // Die of the signal as if we had not caught it.
  signal(sig, SIG_DFL);
  errno = savedErrno;
  raise(sig);
}

void OnWindowChange(int) {
  const int savedErrno = errno;
  resizePending = 1;
  if (wakeFd >= 0) {
    const char c = 'w';
    [[maybe_unused]] const ssize_t n = write(wakeFd, &c, 1);
  }
  errno = savedErrno;
}

// Job control: the terminal is given back before the stop, and taken again
// (and everything redrawn, as after a resize) when we are continued.
void TakeAgainFromSignal() {
  tcsetattr(restoreFd, TCSANOW, &rawTermios);
  WriteFromSignal(enterBytes, enterLength);
  restoreArmed = 1;
  resizePending = 1;
  if (wakeFd >= 0) {
    const char c = 'c';
    [[maybe_unused]] const ssize_t n = write(wakeFd, &c, 1);
  }
}

void OnStop(int) {
  const int savedErrno = errno;
  if (restoreArmed && !childRunning) {
    restoreArmed = 0;
    WriteFromSignal(restoreBytes, restoreLength);
    tcsetattr(restoreFd, TCSADRAIN, &restoreTermios);
    givenBackForStop = 1;
  }
  // Stop as if we had not caught it.
  struct sigaction stop {
  }, ours{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(SIGTSTP);
  // Continued (or never stopped: an orphaned process group ignores the stop).
  sigaction(SIGTSTP, &ours, nullptr);
  if (givenBackForStop) {
    givenBackForStop = 0;
    TakeAgainFromSignal();
  }
  errno = savedErrno;
}

void OnContinue(int) {
  const int savedErrno = errno;
  // Stopped by SIGSTOP the terminal was never given back; it may have been
  // changed meanwhile all the same.
  if (givenBackForStop || (restoreArmed && !childRunning)) {
    givenBackForStop = 0;
    TakeAgainFromSignal();
  }
  errno = savedErrno;
}

void RestoreAtExit() { CloseTerminalSession(); }

// The modes a program may leave set that change what keys send or how text
// lands: cursor keys and keypad in their normal mode, no insert mode, the
// UTF-8 and urxvt mouse encodings and the other mouse modes off, G0 ASCII
// and selected. Reset after every child and on the way out.
constexpr const char* kModeResets = "\x1b[?1l\x1b>\x1b[4l\x1b[?1005l\x1b[?1015l\x1b[?1002l\x1b(B\x0f";
// Only on our own screen, where the cursor may go home: no origin mode, no
// scrolling region.
constexpr const char* kScreenResets = "\x1b[?6l\x1b[r";

// What gives the terminal back: every mode we switched on, switched off, in
// the reverse order (the kitty keyboard stack belongs to the alternate screen).
std::string RestoreSequence() {
  std::string s;
  if (session.kittyPushed) s += "\x1b[<u";
  if (session.options.mouse) s += "\x1b[?1016l\x1b[?1006l\x1b[?1003l\x1b[?1000l";
  s += "\x1b[?2004l\x1b[?1036r" + session.metaOff + "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1l\x1b>";
  // Cleared first, with the default colours in effect: where the terminal
  // offers no alternate screen (GNU screen by default) nothing of ours is
  // left, and what comes next starts in the top-left corner.
  if (session.alternate) s += "\x1b[H\x1b[2J\x1b[?1049l";
  return s;
}

// enterAlternate: switch to the alternate screen first (it saves the
// cursor of the normal screen, so it is sent once per stay there).
std::string EnterSequence(bool enterAlternate) {
  // The switch saves the normal screen's cursor with the colours in
  // effect: the terminal's defaults, so that they are what comes back.
  std::string s = enterAlternate ? std::string("\x1b[0m\x1b[?1049h") + kScreenResets : std::string();
  s += kModeResets;
  s += "\x1b[?7l\x1b[?25l\x1b[?1036s\x1b[?1036h" + session.metaOn + "\x1b[?2004h";
  if (session.options.mouse) {
    s += "\x1b[?1003h\x1b[?1006h";
    if (session.pixelMouse) s += "\x1b[?1016h";
  }
  // Disambiguate, report event types, all keys as escape codes, associated text.
  if (session.kittyPushed) s += "\x1b[>27u";
  return s;
}

void ArmRestore() {
  const std::string s = RestoreSequence();
  // After a stop the screen we were on is entered again.
  const std::string e = EnterSequence(session.alternate);
  restoreArmed = 0;
  restoreLength = s.size() < kRestoreCapacity ? s.size() : kRestoreCapacity;
  std::memcpy(restoreBytes, s.data(), restoreLength);
  enterLength = e.size() < kRestoreCapacity ? e.size() : kRestoreCapacity;
  std::memcpy(enterBytes, e.data(), enterLength);
  restoreFd = session.outFd;
  restoreTermios = session.saved;
  restoreArmed = 1;
}

void MakeRaw(int fd) {
  termios raw = session.saved;
  raw.c_iflag &= static_cast<tcflag_t>(~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF));
  raw.c_oflag &= static_cast<tcflag_t>(~OPOST);
  raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
  raw.c_cflag &= static_cast<tcflag_t>(~(CSIZE | PARENB));
  raw.c_cflag |= CS8;
  // Reads return at once with what is there; poll() does the waiting.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  rawTermios = raw;
  tcsetattr(fd, TCSANOW, &raw);
}

void InstallHandlers() {
  if (session.handlersInstalled) return;
  struct sigaction sa {};
  sa.sa_handler = OnFatalSignal;
  sigemptyset(&sa.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &sa, &session.previous[i]);
  struct sigaction winch {};
  winch.sa_handler = OnWindowChange;
  sigemptyset(&winch.sa_mask);
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, &session.previousWinch);
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &stop, &session.previousStop);
  struct sigaction resume {};
  resume.sa_handler = OnContinue;
  sigemptyset(&resume.sa_mask);
  resume.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &resume, &session.previousContinue);
  session.handlersInstalled = true;
}

void RemoveHandlers() {
  if (!session.handlersInstalled) return;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &session.previous[i], nullptr);
  sigaction(SIGWINCH, &session.previousWinch, nullptr);
  sigaction(SIGTSTP, &session.previousStop, nullptr);
  sigaction(SIGCONT, &session.previousContinue, nullptr);
  session.handlersInstalled = false;
}

void ApplyReply(const TerminalEvent& e) {
  TerminalCapabilities& c = session.caps;
  switch (e.reply) {
    case TerminalReply::kDeviceAttributes:
      c.answered = true;
      c.sixel = e.flag;
      break;
    case TerminalReply::kModeReport:
      // 0: the terminal does not know the mode; 1-4: it does.
      if (e.value == 2026) c.synchronizedOutput = e.value2 >= 1 && e.value2 <= 3;
      if (e.value == 1016) c.pixelMouse = e.value2 >= 1 && e.value2 <= 3;
      if (e.value == 8452 && e.value2 >= 0 && e.value2 <= 4) c.sixelCursorRight = e.value2;
      break;
    case TerminalReply::kKittyKeyboard: c.kittyKeyboard = true; break;
    case TerminalReply::kKittyGraphics: c.kittyGraphics = e.flag; break;
    case TerminalReply::kVersion: c.version = e.text; break;
    case TerminalReply::kCellPixelSize:
      if (e.value > 0 && e.value2 > 0) {
        c.cellWidth = e.value;
        c.cellHeight = e.value2;
      }
      break;
    case TerminalReply::kColourRegisters: c.colourRegisters = e.value; break;
    case TerminalReply::kTextAreaPixels:
      if (e.value > 0 && e.value2 > 0) {
        c.areaWidth = e.value;
        c.areaHeight = e.value2;
      }
      break;
    default: break;
  }
}

void Feed(const char* data, size_t size, uint64_t nowMs, std::vector<TerminalEvent>& out) {
  const size_t first = out.size();
  ParseTerminalInput(session.parser, std::string_view(data, size), out);
  session.lastByteMs = nowMs;
  for (size_t i = first; i < out.size(); ++i)
    if (out[i].kind == TerminalEventKind::kReply) ApplyReply(out[i]);
}

// Reads whatever is there (the descriptor never blocks: VMIN = VTIME = 0).
bool ReadAvailable(uint64_t nowMs, std::vector<TerminalEvent>& out) {
  char buffer[4096];
  bool any = false;
  for (int round = 0; round < 16; ++round) {
    const ssize_t n = read(session.inFd, buffer, sizeof buffer);
    if (n > 0) {
      Feed(buffer, static_cast<size_t>(n), nowMs, out);
      any = true;
      if (static_cast<size_t>(n) < sizeof buffer) break;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // The terminal's side has gone away and nothing is left to read:
      // end as a hangup ends us, rather than wake up at once forever.
      if ((n < 0 && errno == EIO) || (n == 0 && session.hungUp)) raise(SIGHUP);
      break;
    }
  }
  return any;
}

void AskTerminal(std::vector<TerminalEvent>& early) {
  const char* term = std::getenv("TERM");
  // The Linux console prints what it does not know; ask it DA1 only.
  const bool linuxConsole = term && std::strcmp(term, "linux") == 0;
  std::string q;
  if (!linuxConsole) {
    q = "\x1b[?2026$p\x1b[?1016$p\x1b[?8452$p";
    if (session.options.kittyKeyboard) q += "\x1b[?u";
    // tmux and screen would show the graphics query as the window's title.
    if (!InsideMultiplexer(term, std::getenv("TMUX"), std::getenv("STY")))
      q += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    q += "\x1b[>0q\x1b[16t\x1b[14t\x1b[?1;1S";
  }
  q += "\x1b[c";  // the sentinel: every terminal answers DA1
  WriteAll(session.outFd, q.data(), q.size());
  const uint64_t start = MonotonicMs();
  std::vector<TerminalEvent> events;
  while (!session.caps.answered) {
    const uint64_t now = MonotonicMs();
    const int left = session.options.queryTimeoutMs - static_cast<int>(now - start);
    if (left <= 0) break;
    pollfd p{session.inFd, POLLIN, 0};
    if (poll(&p, 1, left) > 0) ReadAvailable(MonotonicMs(), events);
  }
  for (auto& e : events)
    if (e.kind != TerminalEventKind::kReply) early.push_back(std::move(e));
}

// The cell size where the terminal did not say it: the text area's pixels
// (its answer, or what the kernel was told) by its cells. xterm answers
// neither CSI 16 t nor CSI 14 t by default, but sets the kernel's size.
void TakeCellSize() {
  TerminalCapabilities& c = session.caps;
  if (c.cellWidth > 0 && c.cellHeight > 0) return;
  int columns = 0, rows = 0, pw = 0, ph = 0;
  TerminalSize(columns, rows, pw, ph);
  if (c.areaWidth > 0 && c.areaHeight > 0) {
    pw = c.areaWidth;
    ph = c.areaHeight;
  }
  if (pw >= columns && ph >= rows) {
    c.cellWidth = pw / columns;
    c.cellHeight = ph / rows;
  }
}

void TakeOver(bool enterAlternate) {
  MakeRaw(session.inFd);
  const std::string enter = EnterSequence(enterAlternate);
  WriteAll(session.outFd, enter.data(), enter.size());
  ArmRestore();
}

void GiveBack() {
  // A signal now would find the terminal half given back: it waits.
  sigset_t block, previous;
  sigemptyset(&block);
  for (int sig : kSignals) sigaddset(&block, sig);
  sigaddset(&block, SIGTSTP);
  sigaddset(&block, SIGCONT);
  sigprocmask(SIG_BLOCK, &block, &previous);
  restoreArmed = 0;
  const std::string s = RestoreSequence();
  WriteAll(session.outFd, s.data(), s.size());
  tcsetattr(session.inFd, TCSADRAIN, &session.saved);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

bool InsideMultiplexer(const char* term, const char* tmux, const char* sty) {
  auto set = [](const char* v) { return v && *v; };
  if (set(tmux) || set(sty)) return true;
  return term && (std::strncmp(term, "tmux", 4) == 0 || std::strncmp(term, "screen", 6) == 0);
}

std::string ForOuterTerminal(std::string_view sequence, const char* tmux, const char* sty) {
  std::string s;
  if (tmux && *tmux) {
    s = "\x1bPtmux;";
    for (char c : sequence) {
      if (c == '\x1b') s += '\x1b';
      s += c;
    }
  } else if (sty && *sty) {
    s = "\x1bP";
    s += sequence;
  } else {
    return s;
  }
  s += "\x1b\\";
  return s;
}

uint64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000);
}

bool OpenTerminalSession(int inFd, int outFd, const TerminalSessionOptions& options,
                         std::vector<TerminalEvent>& early) {
  if (session.open) return true;
  if (!isatty(inFd) || tcgetattr(inFd, &session.saved) != 0) return false;
  // Our first setting, made from the background, would stop us (SIGTTOU,
  // "Stopped" from the shell) where the shell hands the terminal to a new
  // job only after starting it: give it a moment to do so.
  for (int i = 0; i < 100 && tcgetpgrp(inFd) > 0 && tcgetpgrp(inFd) != getpgrp(); ++i) {
    timespec ts{0, 10 * 1000000L};
    nanosleep(&ts, nullptr);
  }
  session.inFd = inFd;
  session.outFd = outFd;
  session.options = options;
  session.caps = TerminalCapabilities{};
  session.hungUp = false;
  session.pollFoundNothing = false;
  session.parser = TerminalInputState{};
  session.parser.latin1Input = options.latin1Input;
  session.metaOn = ForOuterTerminal("\x1b[?1036s\x1b[?1036h", std::getenv("TMUX"), std::getenv("STY"));
  session.metaOff = ForOuterTerminal("\x1b[?1036r", std::getenv("TMUX"), std::getenv("STY"));
  if (session.wakePipe[0] < 0 && pipe2(session.wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
    session.wakePipe[0] = session.wakePipe[1] = -1;
  wakeFd = session.wakePipe[1];
  resizePending = 0;

  // Handlers first, armed with the saved settings, so that a signal at any
  // point gives the terminal back; raw before the queries, so that the
  // answers are not echoed.
  session.kittyPushed = false;
  session.pixelMouse = false;
  restoreFd = outFd;
  restoreTermios = session.saved;
  restoreLength = 0;
  restoreArmed = 1;
  InstallHandlers();
  MakeRaw(inFd);
  if (!session.atexitRegistered) {
    std::atexit(RestoreAtExit);
    session.atexitRegistered = true;
  }
  session.open = true;
  session.suspended = false;
  session.alternate = true;
  const std::string alternate = "\x1b[0m\x1b[?1049h";
  WriteAll(outFd, alternate.data(), alternate.size());
  ArmRestore();
  AskTerminal(early);
  TakeCellSize();
  session.kittyPushed = options.kittyKeyboard && session.caps.kittyKeyboard;
  session.pixelMouse = options.mouse && session.caps.pixelMouse && session.caps.cellWidth > 0;
  session.parser.pixelMouse = session.pixelMouse;
  TakeOver(false);  // the alternate screen is entered already
  int columns = 0, rows = 0, pw = 0, ph = 0;
  TerminalSize(columns, rows, pw, ph);
  if (columns < 80 || rows < 25) WriteRaw("\x1b[8;25;80t");  // harmless where ignored
  return true;
}

bool OpenControllingTerminal(const TerminalSessionOptions& options, std::vector<TerminalEvent>& early) {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  if (!OpenTerminalSession(fd, fd, options, early)) {
    close(fd);
    return false;
  }
  session.ownsFd = true;
  return true;
}

bool TerminalSessionOpen() { return session.open; }

void CloseTerminalSession() {
  if (!session.open) return;
  if (!session.suspended) GiveBack();
  restoreArmed = 0;
  childRunning = 0;
  RemoveHandlers();
  session.open = false;
  session.suspended = false;
  if (session.ownsFd) close(session.inFd);
  session.ownsFd = false;
  session.inFd = session.outFd = -1;
}

void SuspendTerminalSession() {
  if (!session.open || session.suspended) return;
  GiveBack();
  session.suspended = true;
  childRunning = 1;
}

void ResumeTerminalSession(bool alternateScreen) {
  if (!session.open) return;
  if (!session.suspended) {
    if (alternateScreen && !session.alternate) {
      // From over a child's output back to our own screen; the kitty
      // keyboard stack is the screen's own.
      // The cursor goes back to where the child left it (saved when the
      // input became ours again), which the switch saves for the way out.
      session.alternate = true;
      std::string s =
          "\x1b[0m\x1b"
          "8";
      s += session.kittyPushed ? "\x1b[<u\x1b[?1049h\x1b[>27u" : "\x1b[?1049h";
      s += kScreenResets;
      s += "\x1b[?7l\x1b[?25l";
      WriteAll(session.outFd, s.data(), s.size());
      ArmRestore();
    }
    return;
  }
  session.suspended = false;
  session.alternate = alternateScreen;
  childRunning = 0;
  ResetTerminalInput(session.parser);
  TakeOver(alternateScreen);
  // Over the child's output: its cursor is kept (with the default colours)
  // for the switch back to our own screen.
  if (!alternateScreen) {
    constexpr char kSaveCursor[] =
        "\x1b[0m\x1b"
        "7";
    WriteAll(session.outFd, kSaveCursor, sizeof kSaveCursor - 1);
  }
}

const TerminalCapabilities& TerminalCaps() { return session.caps; }

void TerminalSize(int& columns, int& rows, int& pixelWidth, int& pixelHeight) {
  columns = 80;
  rows = 25;
  pixelWidth = pixelHeight = 0;
  winsize ws{};
  if (session.outFd >= 0 && ioctl(session.outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    columns = ws.ws_col;
    rows = ws.ws_row;
    pixelWidth = ws.ws_xpixel;
    pixelHeight = ws.ws_ypixel;
  }
}

bool TakeTerminalResize() {
  if (!resizePending) return false;
  resizePending = 0;
  if (session.wakePipe[0] >= 0) {
    char drain[64];
    while (read(session.wakePipe[0], drain, sizeof drain) > 0) {
    }
  }
  return true;
}

void WriteRaw(std::string_view bytes) {
  if (!session.open || session.suspended || bytes.empty()) return;
  WriteAll(session.outFd, bytes.data(), bytes.size());
}

void ReadTerminalEvents(uint64_t nowMs, std::vector<TerminalEvent>& out) {
  if (!session.open || session.suspended) return;
  // An idle program polls a hundred times a second; skip the read the
  // wait just told us is empty.
  const bool skipRead = session.pollFoundNothing;
  session.pollFoundNothing = false;
  if (!skipRead && ReadAvailable(nowMs, out)) return;
  const InputWait wait = TerminalInputWaiting(session.parser);
  const uint64_t quiet = nowMs - session.lastByteMs;
  if ((wait == InputWait::kLoneEscape && quiet >= static_cast<uint64_t>(kEscapeTimeoutMs)) ||
      (wait == InputWait::kPartialSequence && quiet >= static_cast<uint64_t>(kPartialSequenceTimeoutMs)))
    TerminalInputTimedOut(session.parser, out);
}

void WaitForTerminal(uint64_t nowMs, int timeoutMs) {
  if (!session.open || session.suspended) {
    // Nothing to wait on: a short pause, never a spin.
    if (timeoutMs < 0) timeoutMs = 10;
    if (timeoutMs > 0) {
      timespec ts{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
      nanosleep(&ts, nullptr);
    }
    return;
  }
  if (resizePending) return;
  const InputWait wait = TerminalInputWaiting(session.parser);
  if (wait != InputWait::kNothing) {
    const int limit = wait == InputWait::kLoneEscape ? kEscapeTimeoutMs : kPartialSequenceTimeoutMs;
    const int left = limit - static_cast<int>(nowMs - session.lastByteMs);
    if (timeoutMs < 0 || left < timeoutMs) timeoutMs = left < 0 ? 0 : left;
  }
  pollfd p[2] = {{session.inFd, POLLIN, 0}, {session.wakePipe[0], POLLIN, 0}};
  const int ready = poll(p, session.wakePipe[0] >= 0 ? 2 : 1, timeoutMs);
  session.pollFoundNothing = ready == 0;
  if (ready > 0 && (p[0].revents & (POLLHUP | POLLERR | POLLNVAL))) session.hungUp = true;
}

void StopLikeAJob() {
  // The stop handler gives the terminal back first and takes it again on SIGCONT.
  if (session.open && !session.suspended && session.handlersInstalled) raise(SIGTSTP);
}

bool TerminalPixelMouse() { return session.pixelMouse; }

void SetChildrenEnder(ChildrenEnder ender) { childrenEnder = ender; }

void ResetTerminalSession() {
  CloseTerminalSession();
  const bool atexitRegistered = session.atexitRegistered;
  const int pipeRead = session.wakePipe[0], pipeWrite = session.wakePipe[1];
  session = SessionState{};
  session.atexitRegistered = atexitRegistered;
  session.wakePipe[0] = pipeRead;
  session.wakePipe[1] = pipeWrite;
  resizePending = 0;
}

}  // namespace qor
