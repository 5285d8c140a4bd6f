#include "platform/host/HostPrinter.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>

#include "platform/ChildProcesses.h"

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
    if (ExecutableFile(directory + "/" + name)) return true;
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

bool WaitForChild(int pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      ForgetChild(pid);
      return false;
    }
  }
  ForgetChild(pid);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
  // A process group of its own: a signal that ends the viewer ends it too.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  std::vector<char*> argv;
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
  writeEnd = fds[1];
  pid = child;
  TrackChild(child);
  return true;
}

}  // namespace

PrinterTarget ParsePrinterTarget(const std::string& setting) {
  const std::string value = Trimmed(setting);
  if (value.empty()) return DefaultPrinterTarget();
  PrinterTarget target;
  if (value[0] == '|') {
    target.kind = PrinterTarget::kPipeToCommand;
    target.command = Words(value.substr(1));
    if (target.command.empty()) return DefaultPrinterTarget();
    return target;
  }
  target.kind = PrinterTarget::kAppendToFile;
  target.path = value;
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

HostPrinter::HostPrinter(PrinterTarget target) : target_(std::move(target)) {}

HostPrinter::~HostPrinter() { Close(); }

bool HostPrinter::Open() {
  if (fd_ >= 0) return true;
  if (target_.kind == PrinterTarget::kPipeToCommand) {
    if (!SpawnWithPipe(target_.command, fd_, child_)) return false;
    // A new command has seen nothing of the job yet.
    if (!job_.empty() && !Write(job_.data(), job_.size())) {
      Close();
      return false;
    }
    return true;
  }
  do {
    fd_ = open(target_.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) return false;
  // After a refused end of job the file may lack what it was given.
  if (!fileHoldsJob_ && !job_.empty() && !Write(job_.data(), job_.size())) {
    Close();
    return false;
  }
  fileHoldsJob_ = true;
  return true;
}

bool HostPrinter::Write(const uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = WriteWithoutSigpipe(fd_, bytes, count);
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool HostPrinter::Close() {
  if (fd_ < 0) return true;
  bool ok = close(fd_) == 0;
  fd_ = -1;
  if (child_ > 0) {
    ok = WaitForChild(child_) && ok;
    child_ = -1;
  }
  return ok;
}

uint8_t HostPrinter::Initialise() {
  Close();
  job_.clear();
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
    }
  }
  return Open() ? kPrinterReadyStatus : kPrinterNotReadyStatus;
}

uint8_t HostPrinter::Send(uint8_t byte) {
  if (!Open()) return kPrinterNotReadyStatus;
  if (!Write(&byte, 1)) {
    Close();
    return kPrinterNotReadyStatus;
  }
  job_.push_back(byte);
  return kPrinterReadyStatus;
}

bool HostPrinter::EndJob() {
  if (fd_ < 0 && job_.empty()) return true;
  if (!Open()) return false;
  if (!Close()) {
    fileHoldsJob_ = false;
    return false;
  }
  job_.clear();
  fileHoldsJob_ = true;
  return true;
}

}  // namespace qor
