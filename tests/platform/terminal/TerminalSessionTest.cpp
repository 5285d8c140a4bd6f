// The terminal session on a pseudo-terminal whose other side plays the
// terminal: it answers the start-up queries and records what it was sent.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/host/ChildProcesses.h"
#include "platform/host/HostProcessRunner.h"
#include "platform/terminal/TerminalSession.h"

namespace qor {
namespace {

bool SameTermios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The far end of the pty: reads everything, answers DA1 (and whatever it is
// told to say first) once it sees the DA1 query.
class FakeTerminal {
 public:
  explicit FakeTerminal(std::string answers, bool answer = true, int pixelWidth = 0, int pixelHeight = 0)
      : answers_(std::move(answers)), answer_(answer) {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ws.ws_xpixel = static_cast<unsigned short>(pixelWidth);
    ws.ws_ypixel = static_cast<unsigned short>(pixelHeight);
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) master_ = slave_ = -1;
    tcgetattr(slave_, &before_);
    reader_ = std::thread([this] { Run(); });
  }
  ~FakeTerminal() {
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
  }
  int slave() const { return slave_; }
  int master() const { return master_; }
  const termios& before() const { return before_; }
  std::string Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  void Type(const std::string& bytes) { [[maybe_unused]] auto n = write(master_, bytes.data(), bytes.size()); }

 private:
  void Run() {
    bool answered = false;
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      received_.append(buffer, static_cast<size_t>(n));
      if (answer_ && !answered && received_.find("\x1b[c") != std::string::npos) {
        answered = true;
        Type(answers_ + "\x1b[?62;4;22c");
      }
    }
  }
  int master_ = -1, slave_ = -1;
  termios before_{};
  std::string answers_;
  bool answer_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string received_;
  std::thread reader_;
};

class TerminalSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetTerminalSession(); }
  void TearDown() override { ResetTerminalSession(); }
};

std::string WaitFor(FakeTerminal& t, const std::string& what) {
  for (int i = 0; i < 200; ++i) {
    const std::string r = t.Received();
    if (r.find(what) != std::string::npos) return r;
    usleep(5000);
  }
  return t.Received();
}

TEST_F(TerminalSessionTest, TakesOverAndGivesBackTheTerminal) {
  FakeTerminal terminal(
      "k"  // typed before the answers came
      "\x1b[?2026;2$y\x1b[?1016;2$y\x1b[?8452;2$y\x1b[?0u\x1b_Gi=31;OK\x1b\\\x1bP>|kitty(0.26)\x1b\\\x1b[6;20;10t");
  std::vector<TerminalEvent> early;
  TerminalSessionOptions options;
  ASSERT_TRUE(OpenTerminalSession(terminal.slave(), terminal.slave(), options, early));
  const TerminalCapabilities& caps = TerminalCaps();
  EXPECT_TRUE(caps.answered);
  EXPECT_TRUE(caps.sixel);
  EXPECT_TRUE(caps.synchronizedOutput);
  EXPECT_TRUE(caps.pixelMouse);
  EXPECT_EQ(caps.sixelCursorRight, 2);
  EXPECT_TRUE(caps.kittyKeyboard);
  EXPECT_TRUE(caps.kittyGraphics);
  EXPECT_EQ(caps.version, "kitty(0.26)");
  EXPECT_EQ(caps.cellWidth, 10);
  EXPECT_EQ(caps.cellHeight, 20);
  EXPECT_TRUE(TerminalPixelMouse());
  ASSERT_EQ(early.size(), 1u);
  EXPECT_EQ(early[0].character, 'k');

  termios during{};
  tcgetattr(terminal.slave(), &during);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(during.c_iflag & (IXON | ICRNL), 0u);

  const std::string entered = WaitFor(terminal, "\x1b[>27u");
  for (const char* mode :
       {"\x1b[?1049h", "\x1b[?7l", "\x1b[?1003h", "\x1b[?1006h", "\x1b[?1016h", "\x1b[?2004h", "\x1b[>27u"})
    EXPECT_NE(entered.find(mode), std::string::npos) << &mode[1];
  // Queries end with DA1.
  const size_t da1 = entered.find("\x1b[c");
  ASSERT_NE(da1, std::string::npos);
  EXPECT_LT(entered.find("\x1b[?u"), da1);
  EXPECT_LT(entered.find("\x1b[?8452$p"), da1);

  CloseTerminalSession();
  termios after{};
  tcgetattr(terminal.slave(), &after);
  EXPECT_TRUE(SameTermios(terminal.before(), after));
  const std::string all = WaitFor(terminal, "\x1b[?1049l");
  const size_t pop = all.rfind("\x1b[<u");
  const size_t leave = all.rfind("\x1b[?1049l");
  ASSERT_NE(pop, std::string::npos);
  ASSERT_NE(leave, std::string::npos);
  EXPECT_LT(pop, leave) << "the kitty keyboard stack belongs to the alternate screen";
  for (const char* mode : {"\x1b[?1003l", "\x1b[?1006l", "\x1b[?2004l", "\x1b[?25h", "\x1b[?7h"})
    EXPECT_NE(all.find(mode, da1), std::string::npos) << &mode[1];
  CloseTerminalSession();  // a second time does nothing
  EXPECT_FALSE(TerminalSessionOpen());
}

TEST_F(TerminalSessionTest, SilentTerminalStillStarts) {
  FakeTerminal terminal("", false);
  std::vector<TerminalEvent> early;
  TerminalSessionOptions options;
  options.queryTimeoutMs = 50;
  ASSERT_TRUE(OpenTerminalSession(terminal.slave(), terminal.slave(), options, early));
  EXPECT_FALSE(TerminalCaps().answered);
  EXPECT_FALSE(TerminalCaps().kittyKeyboard);
  const std::string entered = WaitFor(terminal, "\x1b[?1006h");
  EXPECT_EQ(entered.find("\x1b[>27u"), std::string::npos);
  CloseTerminalSession();
  termios after{};
  tcgetattr(terminal.slave(), &after);
  EXPECT_TRUE(SameTermios(terminal.before(), after));
}

// The cell size (and with it pixel mouse reports) where the terminal does
// not answer CSI 16 t, as xterm does not: the text area's pixels, as
// answered to CSI 14 t or as the kernel holds them, by the cells.
TEST_F(TerminalSessionTest, CellSizeFromTheTextAreaWhereTheTerminalDoesNotSayIt) {
  struct CellCase {
    const char* name;
    const char* answers;
    int pixelWidth, pixelHeight;
    int cellWidth, cellHeight;
  };
  const CellCase cases[] = {
      {"CSI 16 t answered", "\x1b[?1016;2$y\x1b[6;20;10t\x1b[4;500;800t", 484, 329, 10, 20},
      {"CSI 14 t answered", "\x1b[?1016;2$y\x1b[4;325;480t", 0, 0, 6, 13},
      {"only the kernel's size (xterm)", "\x1b[?1016;2$y", 484, 329, 6, 13},
      {"nothing known", "\x1b[?1016;2$y", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    ResetTerminalSession();
    FakeTerminal terminal(c.answers, true, c.pixelWidth, c.pixelHeight);
    std::vector<TerminalEvent> early;
    ASSERT_TRUE(OpenTerminalSession(terminal.slave(), terminal.slave(), TerminalSessionOptions{}, early)) << c.name;
    EXPECT_EQ(TerminalCaps().cellWidth, c.cellWidth) << c.name;
    EXPECT_EQ(TerminalCaps().cellHeight, c.cellHeight) << c.name;
    EXPECT_EQ(TerminalPixelMouse(), c.cellWidth > 0) << c.name;
    CloseTerminalSession();
  }
}

// tmux and screen take an APC string as the window's title: inside them the
// kitty graphics query is not sent, the rest is.
TEST_F(TerminalSessionTest, InsideTmuxOrScreenNoQueryBecomesTheTitle) {
  EXPECT_TRUE(InsideMultiplexer("xterm", "/tmp/tmux-0/default,1,0", nullptr));
  EXPECT_TRUE(InsideMultiplexer("xterm-256color", nullptr, "1234.pts-0.host"));
  EXPECT_TRUE(InsideMultiplexer("tmux-256color", nullptr, nullptr));
  EXPECT_TRUE(InsideMultiplexer("screen.xterm-256color", "", ""));
  EXPECT_FALSE(InsideMultiplexer("xterm-256color", "", nullptr));
  EXPECT_FALSE(InsideMultiplexer(nullptr, nullptr, nullptr));
  // Alt as ESC is asked of the terminal outside, through the multiplexer.
  EXPECT_EQ(ForOuterTerminal("\x1b[?1036h", "/tmp/tmux-0/default,1,0", nullptr), "\x1bPtmux;\x1b\x1b[?1036h\x1b\\");
  EXPECT_EQ(ForOuterTerminal("\x1b[?1036h", nullptr, "1234.pts-0.host"), "\x1bP\x1b[?1036h\x1b\\");
  EXPECT_EQ(ForOuterTerminal("\x1b[?1036h", "", nullptr), "");
  for (bool inside : {false, true}) {
    ResetTerminalSession();
    const char* saved = std::getenv("TMUX");
    const std::string keep = saved ? saved : "";
    if (inside)
      setenv("TMUX", "/tmp/tmux-0/default,1,0", 1);
    else
      unsetenv("TMUX");
    FakeTerminal terminal("");
    std::vector<TerminalEvent> early;
    const bool opened = OpenTerminalSession(terminal.slave(), terminal.slave(), TerminalSessionOptions{}, early);
    if (saved)
      setenv("TMUX", keep.c_str(), 1);
    else
      unsetenv("TMUX");
    ASSERT_TRUE(opened);
    const std::string sent = WaitFor(terminal, "\x1b[?2004h");
    EXPECT_NE(sent.find("\x1b[c"), std::string::npos);
    EXPECT_NE(sent.find("\x1b[>0q"), std::string::npos);
    EXPECT_EQ(sent.find("\x1b_G") == std::string::npos, inside) << (inside ? "inside tmux" : "outside");
    EXPECT_EQ(sent.find("\x1bPtmux;\x1b\x1b[?1036s") != std::string::npos, inside);
    CloseTerminalSession();
  }
}

TEST_F(TerminalSessionTest, NoTerminalNoSession) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  std::vector<TerminalEvent> early;
  EXPECT_FALSE(OpenTerminalSession(p[0], p[1], TerminalSessionOptions{}, early));
  EXPECT_FALSE(TerminalSessionOpen());
  close(p[0]);
  close(p[1]);
}

TEST_F(TerminalSessionTest, LoneEscapeWaitsForThePause) {
  FakeTerminal terminal("");
  std::vector<TerminalEvent> events;
  ASSERT_TRUE(OpenTerminalSession(terminal.slave(), terminal.slave(), TerminalSessionOptions{}, events));
  events.clear();
  terminal.Type("\x1b");
  pollfd p{terminal.slave(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  ReadTerminalEvents(1000, events);
  EXPECT_TRUE(events.empty());
  ReadTerminalEvents(1000 + kEscapeTimeoutMs - 1, events);
  EXPECT_TRUE(events.empty());
  ReadTerminalEvents(1000 + kEscapeTimeoutMs, events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].character, 27);
}

TEST_F(TerminalSessionTest, SuspendGivesTheTerminalBackForAChild) {
  FakeTerminal terminal("");
  std::vector<TerminalEvent> early;
  ASSERT_TRUE(OpenTerminalSession(terminal.slave(), terminal.slave(), TerminalSessionOptions{}, early));
  SuspendTerminalSession();
  termios during{};
  tcgetattr(terminal.slave(), &during);
  EXPECT_TRUE(SameTermios(terminal.before(), during));
  ResumeTerminalSession();
  tcgetattr(terminal.slave(), &during);
  EXPECT_EQ(during.c_lflag & ICANON, 0u);
  // The reader thread may lag behind: wait for the second entry to come.
  std::string all;
  for (int i = 0; i < 200; ++i) {
    all = terminal.Received();
    const size_t left = all.find("\x1b[?1049l");
    if (left != std::string::npos && all.find("\x1b[?1049h", left) != std::string::npos) break;
    usleep(5000);
  }
  const size_t left = all.find("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  EXPECT_NE(all.find("\x1b[?1049h", left), std::string::npos) << "the alternate screen again";
}

TEST_F(TerminalSessionTest, ResizeSignalIsNoticed) {
  FakeTerminal terminal("");
  std::vector<TerminalEvent> early;
  ASSERT_TRUE(OpenTerminalSession(terminal.slave(), terminal.slave(), TerminalSessionOptions{}, early));
  EXPECT_FALSE(TakeTerminalResize());
  winsize ws{};
  ws.ws_col = 100;
  ws.ws_row = 30;
  ioctl(terminal.master(), TIOCSWINSZ, &ws);
  raise(SIGWINCH);
  EXPECT_TRUE(TakeTerminalResize());
  EXPECT_FALSE(TakeTerminalResize());
  int columns = 0, rows = 0, pw = 0, ph = 0;
  TerminalSize(columns, rows, pw, ph);
  EXPECT_EQ(columns, 100);
  EXPECT_EQ(rows, 30);
}

std::string Drain(int fd) {
  std::string all;
  char buffer[4096];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 50) == 1) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    all.append(buffer, static_cast<size_t>(n));
  }
  return all;
}

// Each of these signals ends the program; the terminal must be ours no more.
// (No reader thread here: the child is forked.)
TEST_F(TerminalSessionTest, SignalsGiveTheTerminalBack) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios before{};
    tcgetattr(slave, &before);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::vector<TerminalEvent> early;
      TerminalSessionOptions options;
      options.queryTimeoutMs = 20;
      if (!OpenTerminalSession(slave, slave, options, early)) _exit(3);
      kill(getpid(), sig);
      _exit(4);  // not reached: the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << "signal " << sig;
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), sig);
    }
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_TRUE(SameTermios(before, after)) << "signal " << sig;
    const std::string all = Drain(master);
    const size_t entered = all.find("\x1b[?1049h");
    EXPECT_NE(entered, std::string::npos) << "signal " << sig;
    EXPECT_NE(all.find("\x1b[?1049l", entered), std::string::npos) << "signal " << sig;
    close(slave);
    close(master);
  }
}

// Run in a forked child on a pty of its own; gives the child's wait status.
// With closeMaster, the terminal's side goes away once the session is open.
template <typename Body>
int InChild(Body body, bool closeMaster = false) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    std::vector<TerminalEvent> early;
    TerminalSessionOptions options;
    options.queryTimeoutMs = 20;
    if (!OpenTerminalSession(slave, slave, options, early)) _exit(3);
    if (closeMaster) close(master);
    body();
    _exit(5);
  }
  if (closeMaster) {
    std::string seen;
    while (seen.find("\x1b[c") == std::string::npos) seen += Drain(master);
    close(master);
  }
  const bool closeMasterInParent = closeMaster;
  int status = 0;
  // Keep the pty drained so that the child never blocks on output.
  for (;;) {
    if (waitpid(child, &status, WNOHANG) == child) break;
    if (!closeMasterInParent)
      Drain(master);
    else
      usleep(5000);
  }
  if (!closeMasterInParent) close(master);
  close(slave);
  return status;
}

TEST_F(TerminalSessionTest, CtrlCWhileAChildRunsIsTheChildsAlone) {
  const int status = InChild([] {
    SuspendTerminalSession();
    kill(getpid(), SIGINT);
    kill(getpid(), SIGQUIT);
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 5);
}

TEST_F(TerminalSessionTest, VanishedTerminalEndsAsAHangup) {
  const int status = InChild(
      [] {
        std::vector<TerminalEvent> events;
        for (int i = 0; i < 100; ++i) {
          WaitForTerminal(0, 10);
          ReadTerminalEvents(0, events);
        }
      },
      true);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  EXPECT_EQ(WTERMSIG(status), SIGHUP);
}

// Reads what the pty's far side was sent until it holds what, or a second passed.
std::string DrainUntil(int master, std::string& all, const std::string& what, size_t from = 0) {
  for (int i = 0; i < 100 && all.find(what, from) == std::string::npos; ++i) all += Drain(master);
  return all;
}

// Job control: SIGTSTP gives the terminal back before the stop, SIGCONT
// takes it again and asks for everything to be drawn again (as a resize).
// The session runs in a forked child in a process group of its own (an
// orphaned group would ignore the stop).
TEST_F(TerminalSessionTest, AStopGivesTheTerminalBackAndContinuingTakesItAgain) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  tcgetattr(slave, &before);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setpgid(0, 0);
    std::vector<TerminalEvent> early;
    TerminalSessionOptions options;
    options.queryTimeoutMs = 20;
    if (!OpenTerminalSession(slave, slave, options, early)) _exit(3);
    for (int i = 0; i < 500; ++i) {
      WaitForTerminal(MonotonicMs(), 10);
      if (TakeTerminalResize()) _exit(7);  // continued: redraw everything
    }
    _exit(5);
  }
  std::string all;
  DrainUntil(master, all, "\x1b[?2004h");
  const size_t entered = all.find("\x1b[?2004h");
  ASSERT_NE(entered, std::string::npos);
  kill(child, SIGTSTP);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status)) << "status " << status;
  termios stopped{};
  tcgetattr(slave, &stopped);
  EXPECT_TRUE(SameTermios(before, stopped)) << "the shell gets its terminal back";
  DrainUntil(master, all, "\x1b[?1049l", entered);
  const size_t left = all.find("\x1b[?1049l", entered);
  EXPECT_NE(left, std::string::npos) << "the alternate screen is left";
  EXPECT_NE(all.find("\x1b[?1006l", entered), std::string::npos) << "mouse reports off";
  kill(child, SIGCONT);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 7) << "continued, the program is told to redraw";
  DrainUntil(master, all, "\x1b[?1049h", left == std::string::npos ? entered : left);
  EXPECT_NE(all.find("\x1b[?1049h", left == std::string::npos ? entered : left), std::string::npos)
      << "the alternate screen again";
  close(slave);
  close(master);
}

// A program the viewer runs is in a process group of its own; a SIGTERM or
// SIGHUP that ends the viewer is passed to that group (the program and what
// it started) and the program is reaped before the viewer dies.
TEST_F(TerminalSessionTest, ASignalThatEndsTheViewerEndsItsChildProgram) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    char pattern[] = "/tmp/qor-child-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string pids = pattern;
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const pid_t viewer = fork();
    ASSERT_GE(viewer, 0);
    if (viewer == 0) {
      setpgid(0, 0);
      std::vector<TerminalEvent> early;
      TerminalSessionOptions options;
      options.queryTimeoutMs = 20;
      SetChildrenEnder(EndRunningChildren);
      if (!OpenTerminalSession(slave, slave, options, early)) _exit(3);
      SuspendTerminalSession();
      HostProcessRunner runner;
      runner.Run({"/bin/sh", "-c", "sleep 60 & echo $$ $! > " + pids + "; wait"});
      _exit(5);
    }
    // Wait for the program and its own child to be there.
    long program = 0, grandchild = 0;
    for (int i = 0; i < 300 && grandchild == 0; ++i) {
      Drain(master);
      FILE* f = std::fopen(pids.c_str(), "r");
      if (f) {
        if (std::fscanf(f, "%ld %ld", &program, &grandchild) != 2) grandchild = 0;
        std::fclose(f);
      }
    }
    ASSERT_GT(grandchild, 0);
    kill(viewer, sig);
    int status = 0;
    for (;;) {
      if (waitpid(viewer, &status, WNOHANG) == viewer) break;
      Drain(master);
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
    // The program was reaped by the viewer: it is gone at once, not a zombie of init.
    EXPECT_EQ(kill(static_cast<pid_t>(program), 0), -1);
    // Its own child has ended (init may take a while to reap it).
    auto ended = [](long pid) {
      FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
      if (!f) return true;
      char state = 0;
      const int n = std::fscanf(f, "%*d (%*[^)]) %c", &state);
      std::fclose(f);
      return n == 1 && (state == 'Z' || state == 'X');
    };
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
      gone = ended(grandchild);
      if (!gone) usleep(10000);
    }
    EXPECT_TRUE(gone) << "what the program started got the signal too";
    if (!gone) kill(static_cast<pid_t>(grandchild), SIGKILL);
    if (kill(static_cast<pid_t>(program), 0) == 0) kill(static_cast<pid_t>(program), SIGKILL);
    unlink(pids.c_str());
    close(slave);
    close(master);
  }
}

}  // namespace
}  // namespace qor
