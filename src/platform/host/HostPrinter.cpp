#include "platform/host/HostPrinter.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <sstream>
#include <utility>

#include "base/Cp437.h"

#include "platform/host/ChildProcesses.h"

extern char** environ;

namespace qor {

namespace {

constexpr char kDefaultCommand[] = "lpr";
constexpr char kDefaultFile[] = "QOR.PRN";

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

bool ExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string directories(path);
  size_t start = 0;
  for (;;) {
    const size_t colon = directories.find(':', start);
    std::string directory = directories.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (directory.empty()) directory = ".";
    directory += '/';
    directory += name;
    if (ExecutableFile(directory)) return true;
    if (colon == std::string::npos) return false;
    start = colon + 1;
  }
}

// A write to a pipe whose reader has gone raises SIGPIPE, which would end
// the program; it is held back around the write and taken off again, so
// that the failure arrives as EPIPE.
ssize_t WriteWithoutSigpipe(int fd, const uint8_t* bytes, size_t count) {
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  ssize_t n;
  do {
    n = write(fd, bytes, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && errno == EPIPE) {
    const timespec zero{0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return n;
}

constexpr int kPollSliceMs = 10;

int64_t NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void SleepMs(int milliseconds) {
  timespec t{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// One byte of a page as it goes out: a spooler's text filter expects the
// locale's encoding and gets each code page 437 character as UTF-8, as the
// screen shows it; the line ends and the form feed of the job stay controls.
void Encode(uint8_t byte, PrinterTarget::Encoding encoding, std::vector<uint8_t>& out) {
  out.clear();
  if (encoding == PrinterTarget::kCp437 || byte == 0x0D || byte == 0x0A || byte == 0x0C) {
    out.push_back(byte);
    return;
  }
  std::string utf8;
  AppendUtf8(utf8, kCp437ToUnicode[byte]);
  out.assign(utf8.begin(), utf8.end());
}

// Starts the command with a pipe as its standard input; its output would
// scribble over the full-screen display, so it goes to /dev/null.
bool SpawnWithPipe(const std::vector<std::string>& command, int& writeEnd, int& pid) {
  if (command.empty()) return false;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  // A group of its own, so that ending the command ends what it started.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int result = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(fds[0]);
  if (result != 0) {
    close(fds[1]);
    return false;
  }
  // The page is written without waiting; poll decides how long to wait.
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  writeEnd = fds[1];
  pid = child;
  TrackChild(child);
  return true;
}

}  // namespace

PrinterTarget ParsePrinterTarget(const std::string& setting) {
  std::string value = Trimmed(setting);
  // An encoding named before the target overrides the target's own.
  int forced = -1;
  for (const auto& [prefix, encoding] :
       {std::pair{"utf8:", PrinterTarget::kUtf8}, std::pair{"utf-8:", PrinterTarget::kUtf8},
        std::pair{"cp437:", PrinterTarget::kCp437}}) {
    if (StartsWithIgnoringCase(value, prefix)) {
      forced = encoding;
      value = Trimmed(value.substr(std::strlen(prefix)));
      break;
    }
  }
  PrinterTarget target;
  if (value.empty() || (value[0] == '|' && Words(value.substr(1)).empty())) {
    target = DefaultPrinterTarget();
  } else if (value[0] == '|') {
    target.kind = PrinterTarget::kPipeToCommand;
    target.command = Words(value.substr(1));
  } else {
    target.kind = PrinterTarget::kAppendToFile;
    target.path = value;
  }
  if (forced >= 0) target.encoding = static_cast<PrinterTarget::Encoding>(forced);
  return target;
}

PrinterTarget DefaultPrinterTarget() {
  PrinterTarget target;
  if (OnPath(kDefaultCommand)) {
    target.kind = PrinterTarget::kPipeToCommand;
    target.command = {kDefaultCommand};
  } else {
    target.kind = PrinterTarget::kAppendToFile;
    target.path = kDefaultFile;
  }
  return target;
}

PrinterTarget PrinterTargetFromEnvironment() {
  const char* setting = std::getenv("QOR_PRINTER");
  return ParsePrinterTarget(setting ? setting : "");
}

HostPrinter::HostPrinter(PrinterTarget target, PrinterPatience patience)
    : target_(std::move(target)), patience_(patience) {}

HostPrinter::~HostPrinter() { CloseTarget(); }

bool HostPrinter::Open() {
  if (fd_ >= 0) return true;
  if (target_.kind == PrinterTarget::kPipeToCommand) {
    // A command whose input is closed is still to be waited for (EndJob).
    if (child_ > 0) return false;
    if (!SpawnWithPipe(target_.command, fd_, child_)) return false;
    // A new command has seen nothing of the job yet.
    if (!job_.empty() && !WriteJobSoFar()) {
      EndCommand();
      return false;
    }
    return true;
  }
  // Without waiting: a FIFO without a reader or a device that is not there
  // refuses at once instead of holding the viewer in open().
  do {
    fd_ = open(target_.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) return false;
  // After a refused end of job the file may lack what it was given.
  if (!fileHoldsJob_ && !job_.empty() && !WriteJobSoFar()) {
    CloseTarget();
    return false;
  }
  fileHoldsJob_ = true;
  return true;
}

bool HostPrinter::Write(const uint8_t* bytes, size_t count, size_t& written, bool& broken) {
  written = 0;
  broken = false;
  int64_t deadline = NowMs() + patience_.writeMs;
  bool pollSaidWritable = false;
  while (written < count) {
    const ssize_t n = WriteWithoutSigpipe(fd_, bytes + written, count - written);
    if (n > 0) {
      written += static_cast<size_t>(n);
      deadline = NowMs() + patience_.writeMs;
      pollSaidWritable = false;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const int64_t left = deadline - NowMs();
      if (left <= 0) return false;  // no byte taken for the whole patience
      // A driver whose poll says "writable" while its write says "later"
      // must not make this a busy loop.
      if (pollSaidWritable) SleepMs(kPollSliceMs);
      pollfd target{fd_, POLLOUT, 0};
      pollSaidWritable = poll(&target, 1, static_cast<int>(std::min<int64_t>(left, 100))) > 0;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    broken = true;
    return false;
  }
  return true;
}

bool HostPrinter::WriteJobSoFar() {
  std::vector<uint8_t> bytes, one;
  for (uint8_t b : job_) {
    Encode(b, target_.Effective(), one);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  size_t written = 0;
  bool broken = false;
  return Write(bytes.data(), bytes.size(), written, broken);
}

bool HostPrinter::WaitForCommand(int milliseconds, int& exitStatus) {
  const int64_t deadline = NowMs() + milliseconds;
  for (;;) {
    int status = 0;
    const pid_t got = waitpid(child_, &status, WNOHANG);
    if (got == child_ || (got < 0 && errno == ECHILD)) {
      exitStatus = got == child_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      ForgetChild(child_);
      child_ = -1;
      return true;
    }
    if (got < 0 && errno != EINTR) return false;
    if (NowMs() >= deadline) return false;
    SleepMs(kPollSliceMs);
  }
}

void HostPrinter::EndCommand() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  inputClosed_ = false;
  if (child_ <= 0) return;
  kill(-child_, SIGTERM);
  // The leader is not reaped before the SIGKILL, so that its group's number
  // cannot have passed to another group meanwhile.
  const int64_t deadline = NowMs() + patience_.terminateMs;
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child_)
      break;
    if (NowMs() >= deadline) break;
    SleepMs(kPollSliceMs);
  }
  kill(-child_, SIGKILL);
  int status = 0;
  if (!WaitForCommand(patience_.terminateMs, status)) {
    ForgetChild(child_);
    child_ = -1;  // left to the kernel
  }
}

void HostPrinter::CloseTarget() {
  if (target_.kind == PrinterTarget::kPipeToCommand) {
    EndCommand();
    return;
  }
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

uint8_t HostPrinter::Initialise() {
  // What an unfinished job left is dropped; a command of it is ended.
  CloseTarget();
  job_.clear();
  pending_.clear();
  fileHoldsJob_ = true;
  return Status();
}

uint8_t HostPrinter::Status() {
  if (fd_ >= 0 && child_ > 0) {
    // A command that has ended before its input did will not print the job.
    int status = 0;
    if (waitpid(child_, &status, WNOHANG) == child_) {
      ForgetChild(child_);
      child_ = -1;
      close(fd_);
      fd_ = -1;
      pending_.clear();
    }
  }
  return Open() ? kPrinterReadyStatus : kPrinterNotReadyStatus;
}

uint8_t HostPrinter::Send(uint8_t byte) {
  if (!Open()) return kPrinterNotReadyStatus;
  std::vector<uint8_t> encoded;
  if (!pending_.empty() && pendingByte_ == byte)
    encoded.swap(pending_);
  else
    Encode(byte, target_.Effective(), encoded);
  pending_.clear();
  size_t written = 0;
  bool broken = false;
  if (!Write(encoded.data(), encoded.size(), written, broken)) {
    if (broken) {
      // The target takes nothing more: a file is opened afresh, a new
      // command is given the whole job.
      CloseTarget();
    } else {
      pending_.assign(encoded.begin() + static_cast<std::ptrdiff_t>(written), encoded.end());
      pendingByte_ = byte;
    }
    return kPrinterNotReadyStatus;
  }
  job_.push_back(byte);
  return kPrinterReadyStatus;
}

bool HostPrinter::EndJob() {
  if (target_.kind == PrinterTarget::kPipeToCommand) {
    if (!inputClosed_) {
      if (fd_ < 0 && child_ <= 0 && job_.empty()) return true;
      if (!Open()) return false;
      close(fd_);
      fd_ = -1;
      inputClosed_ = true;
    }
    // A command still at work after the patience is "not ready"; asking
    // again waits once more.
    int status = 0;
    if (!WaitForCommand(patience_.endMs, status)) return false;
    inputClosed_ = false;
    if (status != 0) return false;  // asking again gives a new command the whole job
    job_.clear();
    return true;
  }
  if (fd_ < 0 && job_.empty()) return true;
  if (!Open()) return false;
  const bool closed = close(fd_) == 0;
  fd_ = -1;
  if (!closed) {
    fileHoldsJob_ = false;
    return false;
  }
  job_.clear();
  fileHoldsJob_ = true;
  return true;
}

void HostPrinter::AbortJob() {
  // A file keeps what it took; a command given up is ended.
  CloseTarget();
  job_.clear();
  pending_.clear();
  fileHoldsJob_ = true;
}

PrinterDestination HostPrinter::Destination() const {
  PrinterDestination d;
  if (target_.kind == PrinterTarget::kPipeToCommand) {
    d.kind = PrinterDestination::kCommand;
    for (const std::string& word : target_.command) d.name += (d.name.empty() ? "" : " ") + word;
    return d;
  }
  d.kind = PrinterDestination::kFile;
  d.name = target_.path;
  // A relative name says where it lies.
  char directory[4096];
  if (!d.name.empty() && d.name[0] != '/' && getcwd(directory, sizeof directory))
    d.name = std::string(directory) + (directory[1] ? "/" : "") + d.name;
  return d;
}

}  // namespace qor
