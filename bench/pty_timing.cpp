// A program in a pseudo-terminal of 80 x 25, measured from outside the way a
// user sees it: the time until its first full screen, the bytes it sends for
// a page step, and the CPU it uses while it sits idle. The terminal answers
// the device-attributes query at once, as terminals do.
//
//   bench_pty MODE --dir DIR --marker FORMAT --last N [--steps K] [--key BYTES]
//             [--seconds T] [--type BYTES] -- COMMAND ARGS...
//
// FORMAT (printf, with at most one %d) names the text of a line; the first
// screen is full when the line numbered --last has arrived. A page step is
// over when its output has come and then stopped for 50 ms.
//   first-screen  prints "ms X": start to the full first screen
//   page-steps    prints "bytes X": output per step, the mean over --steps
//   idle          prints "cpu X wakeups Y": percent of a core and times it was
//                 woken a second, over --seconds after the first screen (and
//                 after --type BYTES, typed once then, has been answered)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  std::string mode, dir, marker, key = "\x1b[6~", type;
  int last = 0, steps = 10;
  double seconds = 3;
  std::vector<std::string> command;
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "bench_pty: %s\n", what);
  std::exit(1);
}

class Terminal {
 public:
  explicit Terminal(const Options& o) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) Fail("no pseudo-terminal");
    const std::string slave = ptsname(master_);
    child_ = fork();
    if (child_ < 0) Fail("fork");
    if (child_ == 0) {
      setsid();
      const int s = open(slave.c_str(), O_RDWR);
      if (s < 0) _exit(127);
      ioctl(s, TIOCSCTTY, 0);
      winsize size{25, 80, 0, 0};
      ioctl(s, TIOCSWINSZ, &size);
      dup2(s, 0);
      dup2(s, 1);
      dup2(s, 2);
      if (s > 2) close(s);
      if (chdir(o.dir.c_str()) != 0) _exit(127);
      std::vector<char*> argv;
      for (const std::string& a : o.command) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      const char* env[] = {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin", "LESSHISTFILE=-", nullptr};
      execve(argv[0], argv.data(), const_cast<char* const*>(env));
      _exit(127);
    }
  }
  ~Terminal() {
    if (child_ > 0) {
      kill(child_, SIGTERM);
      for (int i = 0; i < 100; ++i) {
        Pump(10);
        if (waitpid(child_, nullptr, WNOHANG) == child_) {
          child_ = -1;
          break;
        }
      }
      if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
      }
    }
    close(master_);
  }
  pid_t Child() const { return child_; }
  const std::string& Output() const { return output_; }
  void Type(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) < 0) Fail("write");
  }
  // Reads for up to ms; true when something came.
  bool Pump(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buffer[65536];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<size_t>(n));
    // The device attributes: a VT220 with ANSI colours.
    for (size_t at; (at = output_.find("\x1b[c", answered_)) != std::string::npos;) {
      Type("\x1b[?62;22c");
      answered_ = at + 3;
    }
    return true;
  }
  // Waits until text has come after from; false after limitMs.
  bool WaitFor(const std::string& text, size_t from, int limitMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
    while (output_.find(text, from) == std::string::npos) {
      if (Clock::now() > end) return false;
      Pump(5);
    }
    return true;
  }
  // Reads until nothing came for quietMs.
  void Settle(int quietMs) {
    while (Pump(quietMs)) {
    }
  }

 private:
  int master_ = -1;
  pid_t child_ = -1;
  std::string output_;
  size_t answered_ = 0;
};

std::string Marker(const Options& o, int line) {
  char text[256];
  std::snprintf(text, sizeof text, o.marker.c_str(), line);
  return text;
}

// From the kernel's scheduler statistics: the time run, and the number of
// times the process was put on a CPU (each wake-up from a wait is one).
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns / 1e9;
}

double TimesRun(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0, waited = 0, slices = 0;
  in >> ns >> waited >> slices;
  return slices;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  int i = 1;
  if (i < argc) o.mode = argv[i++];
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Fail("an option lacks its value");
      return argv[++i];
    };
    if (a == "--") {
      for (++i; i < argc; ++i) o.command.push_back(argv[i]);
      break;
    }
    if (a == "--dir")
      o.dir = value();
    else if (a == "--marker")
      o.marker = value();
    else if (a == "--last")
      o.last = std::atoi(value().c_str());
    else if (a == "--steps")
      o.steps = std::atoi(value().c_str());
    else if (a == "--key")
      o.key = value();
    else if (a == "--type")
      o.type = value();
    else if (a == "--seconds")
      o.seconds = std::atof(value().c_str());
    else
      Fail("unknown option");
  }
  if (o.command.empty() || o.marker.empty() || o.dir.empty()) Fail("usage: see bench/pty_timing.cpp");

  const auto start = Clock::now();
  Terminal terminal(o);
  if (!terminal.WaitFor(Marker(o, o.last), 0, 10000)) Fail("the first screen did not come");
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (o.mode == "first-screen") {
    std::printf("ms %.2f\n", ms);
    return 0;
  }
  terminal.Settle(100);
  if (o.mode == "page-steps") {
    size_t bytes = 0;
    for (int k = 1; k <= o.steps; ++k) {
      // Only the cells that change are sent, so the step is over when the
      // output has come and then stopped.
      const size_t before = terminal.Output().size();
      terminal.Type(o.key);
      for (int waited = 0; terminal.Output().size() == before; waited += 5)
        if (!terminal.Pump(5) && waited > 5000) Fail("a page step sent nothing");
      terminal.Settle(50);
      bytes += terminal.Output().size() - before;
    }
    std::printf("bytes %.0f\n", static_cast<double>(bytes) / o.steps);
    return 0;
  }
  if (o.mode == "idle") {
    if (!o.type.empty()) {
      terminal.Type(o.type);
      terminal.Settle(1000);
    }
    const double cpu0 = CpuSeconds(terminal.Child()), runs0 = TimesRun(terminal.Child());
    const auto t0 = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - t0).count() < o.seconds) terminal.Pump(50);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("cpu %.3f wakeups %.2f\n", (CpuSeconds(terminal.Child()) - cpu0) / wall * 100,
                (TimesRun(terminal.Child()) - runs0) / wall);
    return 0;
  }
  Fail("unknown mode");
}
