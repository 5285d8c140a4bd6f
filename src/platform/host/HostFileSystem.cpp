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

namespace {

class HostPositionalFile : public PositionalFile {
 public:
  explicit HostPositionalFile(int fd) : fd_(fd) {}
  ~HostPositionalFile() override { close(fd_); }
  size_t ReadAt(uint64_t position, uint8_t* buffer, size_t n) override {
    size_t got = 0;
    while (got < n) {
      const ssize_t r = pread(fd_, buffer + got, n - got, static_cast<off_t>(position + got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    return got;
  }
  uint64_t Size() override {
    struct stat st {};
    return fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<PositionalFile> HostFileSystem::OpenPositional(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<HostPositionalFile>(fd);
}

WriteError WriteErrorFor(int hostError) {
  switch (hostError) {
    case 0: return WriteError::kNone;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return WriteError::kDiskFull;
    case EROFS: return WriteError::kReadOnly;
    case EACCES:
    case EPERM: return WriteError::kNoPermission;
    case ENOENT:
    case ENOTDIR: return WriteError::kNoDirectory;
    default: return WriteError::kOther;
  }
}

namespace {

constexpr int kMostLinks = 40;  // as the kernel follows them

// The file a path ends in once its symbolic links are followed.
bool FollowLinks(const std::string& path, std::string& target, int& error) {
  target = path;
  for (int n = 0; n < kMostLinks; ++n) {
    struct stat st {};
    if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t got = readlink(target.c_str(), link.data(), link.size());
    if (got < 0) {
      error = errno;
      return false;
    }
    link.resize(static_cast<size_t>(got));
    // Relative to the link's own directory, which a bare relative name lacks.
    if (!link.empty() && link[0] == '/') {
      target = link;
    } else {
      target.resize(target.rfind('/') + 1);  // npos + 1 is 0: a bare name's directory is the current one
      target += link;
    }
  }
  error = ELOOP;
  return false;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes, int& error) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      error = w < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}

// The temporary file beside target, made afresh (never through a link
// someone left under its name).
int CreateTemporary(const std::string& temp, int& error) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    error = errno;
    // A leftover of an earlier run with the same process number.
    if (error != EEXIST || unlink(temp.c_str()) != 0) return -1;
  }
  return -1;
}

void SyncDirectory(const std::string& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The file at path begins with kind.
bool BeginsWith(const std::string& path, std::string_view kind) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  std::string first(kind.size(), '\0');
  size_t got = 0;
  while (got < first.size()) {
    const ssize_t r = read(fd, first.data() + got, first.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  close(fd);
  return got == first.size() && first == kind;
}

// What may be replaced under a name: nothing yet (a new file is made), or a
// regular file. A symbolic link leads on to a regular file the user may
// write (that begins with kind, when given), or nothing is written; a
// device, a pipe or a directory under the name, or at a link's end, is never
// renamed over.
bool ReplaceableTarget(const std::string& path, std::string_view kind, std::string& target, WriteError& reason) {
  struct stat own {};
  if (lstat(path.c_str(), &own) != 0) {
    target = path;
    return true;
  }
  if (!S_ISLNK(own.st_mode)) {
    target = path;
    if (S_ISREG(own.st_mode)) return true;
    reason = WriteError::kNotRegularFile;
    return false;
  }
  int error = 0;
  if (!FollowLinks(path, target, error)) {
    reason = error == ELOOP ? WriteError::kNotRegularFile : WriteErrorFor(error);
    return false;
  }
  struct stat end {};
  if (stat(target.c_str(), &end) != 0 || !S_ISREG(end.st_mode)) {
    reason = WriteError::kNotRegularFile;
    return false;
  }
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    reason = WriteError::kFileNotWritable;
    return false;
  }
  if (!kind.empty() && !BeginsWith(target, kind)) {
    reason = WriteError::kForeignFile;
    return false;
  }
  return true;
}

}  // namespace

bool HostFileSystem::WriteAtomic(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteError ignored;
  return WriteAtomic(path, bytes, ignored);
}

bool HostFileSystem::WriteAtomic(const std::string& path, const std::vector<uint8_t>& bytes, WriteError& reason,
                                 std::string_view kind) {
  int error = 0;
  std::string target;
  if (!ReplaceableTarget(path, kind, target, reason)) return false;
  struct stat old {};
  const bool replacing = stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  // A short name of its own beside the target, whose name may be as long as
  // a name can be.
  const std::string temp = target.substr(0, target.rfind('/') + 1) + ".qor-write.tmp" + std::to_string(getpid());
  const int fd = CreateTemporary(temp, error);
  if (fd < 0) {
    reason = WriteErrorFor(error);
    return false;
  }
  if (replacing) {
    // The owner first: a change of owner clears the set-id bits of the mode.
    // Only a privileged user may give a file away; anyone else keeps it.
    const bool othersFile = old.st_uid != geteuid() || old.st_gid != getegid();
    if (othersFile && fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // The new file stays the user's own.
    }
    if (fchmod(fd, old.st_mode & 07777) != 0) {
      // Then it has the mode a new file gets.
    }
  }
  bool ok = WriteAll(fd, bytes, error);
  if (ok && fsync(fd) != 0) {
    error = errno;
    ok = false;
  }
  if (close(fd) != 0 && ok) {
    error = errno;
    ok = false;
  }
  if (ok && rename(temp.c_str(), target.c_str()) != 0) {
    error = errno;
    ok = false;
  }
  if (!ok) {
    unlink(temp.c_str());
    reason = WriteErrorFor(error);
    return false;
  }
  SyncDirectory(ParentOf(target));
  reason = WriteError::kNone;
  return true;
}

std::string HostFileSystem::CurrentDirectory() {
  char buffer[4096];
  if (!getcwd(buffer, sizeof buffer)) return "/";
  return buffer;
}

bool HostFileSystem::ChangeDirectory(const std::string& path) { return chdir(path.c_str()) == 0; }

}  // namespace qor
