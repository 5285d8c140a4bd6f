/*
 * Serves files from two back ends behind one interface: the host's system calls, and a flat list
 * of nodes held in memory. In memory every path first passes through Absolute, which gives each
 * node a single spelling, so a lookup is a plain string comparison and a directory's entries are
 * found by comparing parent paths. Both back ends hand out readers that own their source, a
 * descriptor or a copy of the bytes, and so stay usable on their own. The path helpers work on the
 * text alone and never ask the host.
 */
#include "platform/FileSystem.h"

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
  // Takes over the descriptor: the destructor closes it, so nobody else may.
  explicit HostReader(int fd) : fd_(fd) {}
  ~HostReader() override { close(fd_); }
  size_t Read(uint8_t* buffer, size_t n) override {
    size_t got = 0;
    while (got < n) {
      // Going past the buffer is allowed only when it is empty, or bytes already read ahead would
      // come out of order. With 100 bytes buffered and 70000 asked for, those 100 are copied
      // first, and the remaining 69900, still at least 65536, are read directly.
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
      // A signal that interrupts the read before any byte arrived is no end of file, so the read
      // is tried again.
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      pos_ = 0;
      end_ = static_cast<size_t>(r);
      return true;
    }
  }
  int fd_;
  // The unread part of chunk_ runs from pos_ up to end_; equal values mean it is empty.
  size_t pos_ = 0, end_ = 0;
  uint8_t chunk_[1 << 16];
};

class StringReader : public ByteReader {
 public:
  explicit StringReader(std::string bytes) : bytes_(std::move(bytes)) {}
  size_t Read(uint8_t* buffer, size_t n) override {
    // pos_ never passes the size, so this cannot wrap below zero; at the end it is 0 and the read
    // returns 0.
    const size_t left = bytes_.size() - pos_;
    const size_t take = n < left ? n : left;
    std::memcpy(buffer, bytes_.data() + pos_, take);
    pos_ += take;
    return take;
  }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};


// Rebuilds the path from its parts: empty parts and "." vanish, and ".." drops the part before it
// or, at the root, nothing. "/a//b/../c/" becomes "/a/c", and "/.." becomes "/".
std::string Normalise(const std::string& absolute) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < absolute.size()) {
    size_t j = absolute.find('/', i);
    if (j == std::string::npos) j = absolute.size();
    const std::string part = absolute.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

}  // namespace

// "/a/b" gives "/a", while "/a" and "/" both give "/": the root is its own parent, which callers
// walking upwards or comparing parents must allow for.
std::string ParentOf(const std::string& absolute) {
  const size_t slash = absolute.rfind('/');
  if (slash == 0 || slash == std::string::npos) return "/";
  return absolute.substr(0, slash);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  // The root already ends in a slash; joining it the usual way would give "//name".
  if (directory.empty() || directory == "/") return "/" + name;
  return directory + "/" + name;
}

bool HostFileSystem::Stat(const std::string& path, bool& isDirectory) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  isDirectory = S_ISDIR(st.st_mode);
  // Anything but a directory or regular file, such as a device or pipe, is reported as absent.
  // List relies on this to leave such entries out, along with symbolic links whose target is gone.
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
  // The temporary file lies beside the target because rename can replace a file in one step only
  // within one file system. The process id keeps two running programs from writing to the same
  // temporary file.
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take only part of the bytes, so the loop goes on from where it stopped.
    const ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  // The data must be on the disk before the rename; otherwise a crash could leave the new name
  // with incomplete contents.
  const bool ok = done == bytes.size() && fsync(fd) == 0;
  close(fd);
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    // The target has not been touched at this point, so removing the temporary file restores the
    // earlier state.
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

// The root exists from the start, so it can be listed and entered before anything is added.
MemoryFileSystem::MemoryFileSystem() { nodes_.push_back({"/", true, {}}); }

std::string MemoryFileSystem::Absolute(const std::string& path) const {
  if (!path.empty() && path[0] == '/') return Normalise(path);
  return Normalise(cwd_ + "/" + path);
}

// The result points into nodes_; use it only until a node is next added or removed.
MemoryFileSystem::Node* MemoryFileSystem::Find(const std::string& absolute) {
  for (auto& n : nodes_)
    if (n.path == absolute) return &n;
  return nullptr;
}

const MemoryFileSystem::Node* MemoryFileSystem::Find(const std::string& absolute) const {
  for (const auto& n : nodes_)
    if (n.path == absolute) return &n;
  return nullptr;
}

void MemoryFileSystem::AddDirectory(const std::string& path) {
  const std::string abs = Absolute(path);
  // Parents come first, and the recursion stops at the root: adding "/a/b" to an empty system
  // appends "/a", then "/a/b".
  if (abs != "/") AddDirectory(ParentOf(abs));
  if (!Find(abs)) nodes_.push_back({abs, true, {}});
}

void MemoryFileSystem::AddFile(const std::string& path, const std::string& bytes) {
  const std::string abs = Absolute(path);
  AddDirectory(ParentOf(abs));
  if (Node* n = Find(abs)) {
    // An existing node is overwritten where it stands, so the file keeps its place in listings.
    n->bytes = bytes;
    n->directory = false;
  } else {
    nodes_.push_back({abs, false, bytes});
  }
}

void MemoryFileSystem::AddFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  AddFile(path, std::string(bytes.begin(), bytes.end()));
}

bool MemoryFileSystem::Remove(const std::string& path) {
  const std::string abs = Absolute(path);
  for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
    if (it->path == abs) {
      nodes_.erase(it);
      return true;
    }
  }
  return false;
}

bool MemoryFileSystem::Contents(const std::string& path, std::string& bytes) const {
  const Node* n = Find(Absolute(path));
  if (!n || n->directory) return false;
  bytes = n->bytes;
  return true;
}

bool MemoryFileSystem::Stat(const std::string& path, bool& isDirectory) {
  const Node* n = Find(Absolute(path));
  if (!n) return false;
  isDirectory = n->directory;
  return true;
}

bool MemoryFileSystem::List(const std::string& directory, std::vector<DirEntry>& entries) {
  entries.clear();
  const std::string abs = Absolute(directory);
  const Node* d = Find(abs);
  if (!d || !d->directory) return false;
  for (const auto& n : nodes_) {
    // The root has to be skipped by name: as its own parent it would otherwise appear in its own
    // listing.
    if (n.path == "/" || ParentOf(n.path) != abs) continue;
    entries.push_back({n.path.substr(n.path.rfind('/') + 1), n.directory});
  }
  return true;
}

std::unique_ptr<ByteReader> MemoryFileSystem::Open(const std::string& path) {
  const Node* n = Find(Absolute(path));
  if (!n || n->directory) return nullptr;
  // The reader gets a copy of the bytes, so a file changed or removed later does not disturb a
  // read in progress.
  return std::make_unique<StringReader>(n->bytes);
}

bool MemoryFileSystem::WriteAtomic(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string abs = Absolute(path);
  // Unlike AddFile, this does not create missing directories; the write fails, as it would on the
  // host.
  const Node* parent = Find(ParentOf(abs));
  if (!parent || !parent->directory) return false;
  AddFile(abs, bytes);
  return true;
}

std::string MemoryFileSystem::CurrentDirectory() { return cwd_; }

bool MemoryFileSystem::ChangeDirectory(const std::string& path) {
  const std::string abs = Absolute(path);
  const Node* n = Find(abs);
  if (!n || !n->directory) return false;
  cwd_ = abs;
  return true;
}

}  // namespace qor
