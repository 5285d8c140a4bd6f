#include "ExportWriting.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace qordoc {

namespace {

bool WriteAll(int fd, const Bytes& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}

// One file into the folder open as dir: made afresh beside its name, then
// renamed over it, which replaces a link itself and never its target.
bool WritePage(int dir, const std::string& name, const Bytes& bytes, std::string& why) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    why = "a page cannot be named " + name;
    return false;
  }
  struct stat there {};
  if (fstatat(dir, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(there.st_mode) &&
      !S_ISLNK(there.st_mode)) {
    why = "cannot write " + name + ": it is not a regular file";
    return false;
  }
  // A short name of its own: the page's name may be as long as a name can be.
  const std::string temp = ".qordoc-page.tmp" + std::to_string(getpid());
  unlinkat(dir, temp.c_str(), 0);  // a leftover of an earlier run
  const int fd = openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    why = "cannot write " + name + ": " + std::strerror(errno);
    return false;
  }
  bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && renameat(dir, temp.c_str(), dir, name.c_str()) == 0;
  if (!ok) {
    why = "cannot write " + name + ": " + std::strerror(errno);
    unlinkat(dir, temp.c_str(), 0);
  }
  return ok;
}

}  // namespace

bool WriteSite(const std::string& folder, const std::vector<OutputFile>& files, std::string& why) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    why = "cannot write into " + folder + ": " + std::strerror(errno);
    return false;
  }
  bool ok = true;
  for (const OutputFile& f : files)
    if (!WritePage(dir, f.name, f.bytes, why)) {
      why.insert(0, folder + ": ");
      ok = false;
      break;
    }
  if (ok) fsync(dir);
  close(dir);
  return ok;
}

}  // namespace qordoc
