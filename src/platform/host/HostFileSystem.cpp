#include "platform/host/HostFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qor {

namespace {

class HostReader : public ByteReader {
 public:
  explicit HostReader(int fd) : fd_(fd) {}
  ~HostReader() override { close(fd_); }
  size_t Read(uint8_t* buffer, size_t n) override {
    size_t got = 0;
    while (got < n) {
      if (pos_ == end_ && n - got >= sizeof chunk_) {
        // A large request goes straight into the caller's buffer.
        const ssize_t r = read(fd_, buffer + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
        continue;
      }
      if (pos_ == end_ && !Refill()) break;
      const size_t take = std::min(n - got, end_ - pos_);
      std::memcpy(buffer + got, chunk_ + pos_, take);
      pos_ += take;
      got += take;
    }
    return got;
  }

 private:
  // Reads from the host in large chunks; callers ask for small buffers.
  bool Refill() {
    for (;;) {
      const ssize_t r = read(fd_, chunk_, sizeof chunk_);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      pos_ = 0;
      end_ = static_cast<size_t>(r);
      return true;
    }
  }
  int fd_;
  size_t pos_ = 0, end_ = 0;
  uint8_t chunk_[1 << 16];
};

}  // namespace

bool HostFileSystem::Stat(const std::string& path, bool& isDirectory) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  isDirectory = S_ISDIR(st.st_mode);
  return S_ISDIR(st.st_mode) || S_ISREG(st.st_mode);
}

bool HostFileSystem::List(const std::string& directory, std::vector<DirEntry>& entries) {
  entries.clear();
  DIR* dir = opendir(directory.c_str());
  if (!dir) return false;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    bool isDir = false;
    if (!Stat(JoinPath(directory, name), isDir)) continue;
    entries.push_back({name, isDir});
  }
  closedir(dir);
  return true;
}

std::unique_ptr<ByteReader> HostFileSystem::Open(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<HostReader>(fd);
}

bool HostFileSystem::WriteAtomic(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  const bool ok = done == bytes.size() && fsync(fd) == 0;
  close(fd);
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

std::string HostFileSystem::CurrentDirectory() {
  char buffer[4096];
  if (!getcwd(buffer, sizeof buffer)) return "/";
  return buffer;
}

bool HostFileSystem::ChangeDirectory(const std::string& path) { return chdir(path.c_str()) == 0; }

}  // namespace qor
