/*
 * Runs a program on the slave end of a pseudo-terminal and keeps a libvterm emulator on the master
 * end, so that a test can ask what a user would see. Pump alone reads the program's output: it
 * appends the raw bytes to output_ and feeds them to the emulator, whose replies go back through
 * FromTerminal. Output therefore reaches the screen only while Pump, or a wait built on it, runs.
 * Start comes before typing or waiting.
 */
#include "PtyTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include <vterm.h>

#include "base/Cp437.h"

namespace qor::e2e {

namespace {

long long NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// The default flag is kept apart from the colour's form, so a default colour still carries an
// index or RGB values.
CellColour FromVterm(const VTermColor& c, bool foreground) {
  CellColour out;
  out.defaultColour = foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c);
  if (VTERM_COLOR_IS_INDEXED(&c)) {
    out.indexed = true;
    out.index = c.indexed.idx;
  } else {
    out.red = c.rgb.red;
    out.green = c.rgb.green;
    out.blue = c.rgb.blue;
  }
  return out;
}

}  // namespace

PtyTerminal::PtyTerminal(int columns, int rows) : columns_(columns), rows_(rows) {
  vterm_ = vterm_new(rows, columns);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &PtyTerminal::FromTerminal, this);
  screen_ = vterm_obtain_screen(vterm_);
  // Without this the emulator ignores the switch to the alternate screen, and the normal screen
  // could not come back afterwards.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

PtyTerminal::~PtyTerminal() {
  // After a failed fork child_ is -1, and kill with -1 would signal every process the user may
  // reach.
  if (child_ > 0 && !ended) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  vterm_free(vterm_);
}

void PtyTerminal::FromTerminal(const char* bytes, size_t size, void* self) {
  // The emulator's answers to the program's queries.
  auto* t = static_cast<PtyTerminal*>(self);
  if (t->capture_) {
    t->capture_->append(bytes, size);
    return;
  }
  while (size > 0) {
    const ssize_t n = write(t->master_, bytes, size);
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

bool PtyTerminal::Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                        const std::string& cwd) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(columns_);
  ws.ws_row = static_cast<unsigned short>(rows_);
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return false;
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // Taken before the fork, so the program cannot have changed them yet.
  tcgetattr(slave_, &initial_);
  child_ = fork();
  if (child_ < 0) return false;
  if (child_ == 0) {
    // Only a session leader can take a controlling terminal, so setsid comes before TIOCSCTTY.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    if (slave_ > 2) close(slave_);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> args, env;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    // execve searches no PATH, so argv[0] must be a path. Status 127 means the exec failed, 126
    // the change of directory.
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  return true;
}

void PtyTerminal::Type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Returns once a full 300 ms brings no new byte: sizes of 100, 180 and 180 take two rounds. There
// is no time limit, so a program that keeps writing keeps it waiting.
size_t PtyTerminal::Settle() {
  size_t before = output_.size();
  for (;;) {
    Pump(300);
    if (output_.size() == before) return before;
    before = output_.size();
  }
}

// Runs for the full time even when output comes early, so the waits call it in slices of 20 ms and
// look in between.
void PtyTerminal::Pump(int ms) {
  const long long end = NowMs() + ms;
  for (;;) {
    const long long left = end - NowMs();
    if (left <= 0) break;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[8192];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) {
      // EIO: every slave end is closed (only our own copy stays open), or
      // nothing more for now.
      usleep(1000);
      continue;
    }
    output_.append(buffer, static_cast<size_t>(n));
    vterm_input_write(vterm_, buffer, static_cast<size_t>(n));
  }
}

// The text must lie within one row.
bool PtyTerminal::WaitForText(const std::string& utf8, int waitMs) {
  const long long end = NowMs() + waitMs;
  while (NowMs() < end) {
    Pump(20);
    if (RowOf(utf8) >= 0) return true;
  }
  return false;
}

int PtyTerminal::RowOf(const std::string& utf8) const {
  for (int r = 0; r < rows_; ++r)
    if (Row(r).find(utf8) != std::string::npos) return r;
  return -1;
}

bool PtyTerminal::WaitForExit(int waitMs) {
  const long long end = NowMs() + waitMs;
  do {
    Pump(20);
    int status = 0;
    if (waitpid(child_, &status, WNOHANG) == child_) {
      // Stays set once the child is reaped: a later call still returns true, and no signal goes to
      // a process number that may by then belong to another process.
      ended = true;
      exitStatus = status;
    }
  } while (!ended && NowMs() < end);
  if (ended) Pump(50);  // what it wrote last
  return ended;
}

void PtyTerminal::Signal(int sig) {
  if (child_ > 0 && !ended) kill(child_, sig);
}

void PtyTerminal::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vterm_, rows, columns);
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(columns);
  ws.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH
}

// The answer depends on the modes the program has set in the output pumped so far: Up gives ESC [
// A normally, ESC O A in application mode. While capture_ is set, FromTerminal sends nothing to
// the program.
std::string PtyTerminal::KeyBytes(int vtermKey) {
  std::string bytes;
  capture_ = &bytes;
  vterm_keyboard_key(vterm_, static_cast<VTermKey>(vtermKey), VTERM_MOD_NONE);
  capture_ = nullptr;
  return bytes;
}

std::string PtyTerminal::Row(int row) const {
  std::string out;
  for (int c = 0; c < columns_; ++c) {
    VTermScreenCell cell{};
    VTermPos pos{row, c};
    vterm_screen_get_cell(screen_, pos, &cell);
    // A cell without a character counts as a blank, which keeps later text in its column; blanks
    // at the row's end are dropped below, so an empty row gives "".
    if (cell.chars[0] == 0) out += ' ';
    for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k]; ++k)
      qor::AppendUtf8(out, static_cast<char32_t>(cell.chars[k]));
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string PtyTerminal::Dump() const {
  std::string out;
  for (int r = 0; r < rows_; ++r) out += Row(r) + "\n";
  return out;
}

CellColour PtyTerminal::Foreground(int column, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
  return FromVterm(cell.fg, true);
}

CellColour PtyTerminal::Background(int column, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
  return FromVterm(cell.bg, false);
}

// Asks through our own slave end, which stays open after the program has ended.
termios PtyTerminal::Settings() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}

// Line speeds are not compared.
bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace qor::e2e
