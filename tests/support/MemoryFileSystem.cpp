/*
 * Keeps a file tree as a flat list of nodes, each with an absolute path, and looks nodes up by
 * comparing whole paths. Public calls first turn their argument into one normalised absolute
 * spelling, so a path reached through the current directory or through dots meets the same node.
 * File bytes sit in shared strings: opening hands the string to a reader, and writing a file gives
 * the node a new string, so a reader already open keeps the old content. Truncate is the exception
 * and changes the shared string itself. Links are stored as plain text and resolved when Stat,
 * Open or WriteAtomic meets them.
 */
#include "support/MemoryFileSystem.h"

#include <cstring>

namespace qor {

namespace {

// Reads the bytes the file had when it was opened: a file written later is
// a new one, as after a rename on the host.
class StringReader : public ByteReader {
 public:
  explicit StringReader(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}
  size_t Read(uint8_t* buffer, size_t n) override {
    // A short read is normal and 0 means the end: ten bytes read in fours give 4, 4, 2 and then 0.
    const size_t left = bytes_->size() - pos_;
    const size_t take = n < left ? n : left;
    std::memcpy(buffer, bytes_->data() + pos_, take);
    pos_ += take;
    return take;
  }

 private:
  std::shared_ptr<const std::string> bytes_;
  size_t pos_ = 0;
};

// Reads the file's bytes as they are at each read: Truncate cuts them short
// under it, a file written anew leaves it with the old ones.
class StringAtPositions : public PositionalFile {
 public:
  explicit StringAtPositions(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}
  size_t ReadAt(uint64_t position, uint8_t* buffer, size_t n) override {
    // The size is looked up at each read because Truncate may have cut the file since it was
    // opened. The test must precede the subtraction, which would wrap around for a position past
    // the end. With 10 bytes, position 8 and n = 5, two bytes are returned.
    if (position >= bytes_->size()) return 0;
    const size_t left = bytes_->size() - static_cast<size_t>(position);
    const size_t take = n < left ? n : left;
    std::memcpy(buffer, bytes_->data() + position, take);
    return take;
  }
  uint64_t Size() override { return bytes_->size(); }

 private:
  std::shared_ptr<const std::string> bytes_;
};

// Splits at slashes, drops empty parts and ".", and lets ".." remove the part before it.
// "/a/./b//../c" becomes "/a/c"; a ".." at the root has nothing to remove and is ignored, and no
// parts at all give "/".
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
    // After the last part j is the string's length, so i passes the end and the loop stops.
    i = j + 1;
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

}  // namespace

MemoryFileSystem::MemoryFileSystem() { nodes_.push_back({"/", true, {}}); }

std::string MemoryFileSystem::Absolute(const std::string& path) const {
  if (!path.empty() && path[0] == '/') return Normalise(path);
  return Normalise(cwd_ + "/" + path);
}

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
  // Creates missing parents first; the recursion ends at "/", which the constructor put in place.
  if (abs != "/") AddDirectory(ParentOf(abs));
  if (!Find(abs)) nodes_.push_back({abs, true, {}});
}

void MemoryFileSystem::AddFile(const std::string& path, const std::string& bytes) {
  const std::string abs = Absolute(path);
  AddDirectory(ParentOf(abs));
  auto shared = std::make_shared<const std::string>(bytes);
  // Look the node up only after AddDirectory, which may grow nodes_ and so invalidate pointers
  // into it. An existing node keeps its place in the directory order and its readable and writable
  // flags; only its bytes are replaced.
  if (Node* n = Find(abs)) {
    n->bytes = std::move(shared);
    n->directory = false;
  } else {
    nodes_.push_back({abs, false, std::move(shared)});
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

void MemoryFileSystem::SetReadable(const std::string& path, bool readable) {
  if (Node* n = Find(Absolute(path))) n->readable = readable;
}

void MemoryFileSystem::SetWritable(const std::string& path, bool writable) {
  if (Node* n = Find(Absolute(path))) n->writable = writable;
}

void MemoryFileSystem::AddLink(const std::string& path, const std::string& target) {
  const std::string abs = Absolute(path);
  AddDirectory(ParentOf(abs));
  // Two nodes must not share a path, since Find would see only the first. The new node goes to the
  // end, so replacing something also moves it to the end of the directory order.
  Remove(abs);
  nodes_.push_back({abs, false, {}});
  nodes_.back().link = target;
}

void MemoryFileSystem::AddSpecial(const std::string& path) {
  const std::string abs = Absolute(path);
  AddDirectory(ParentOf(abs));
  Remove(abs);
  nodes_.push_back({abs, false, {}});
  nodes_.back().special = true;
}

std::string MemoryFileSystem::KindOf(const std::string& path) const {
  const Node* n = Find(Absolute(path));
  if (!n) return "";
  if (!n->link.empty()) return "link";
  if (n->special) return "special";
  return n->directory ? "directory" : "file";
}

// Visits at most 40 nodes, so links that lead in a circle give null instead of looping forever.
// When end is given it holds the last path looked up, even if nothing is there, as with a link to
// a missing file.
MemoryFileSystem::Node* MemoryFileSystem::Follow(const std::string& absolute, std::string* end) {
  std::string at = absolute;
  for (int n = 0; n < 40; ++n) {
    Node* node = Find(at);
    if (end) *end = at;
    if (!node || node->link.empty()) return node;
    // A relative target counts from the directory of the link, not from the current one: "../b" in
    // the link /a/l leads to /b.
    at = Normalise(node->link[0] == '/' ? node->link : ParentOf(at) + "/" + node->link);
  }
  return nullptr;
}

bool MemoryFileSystem::Contents(const std::string& path, std::string& bytes) const {
  const Node* n = Find(Absolute(path));
  // Links are not followed here, so a test can tell a link from the file it leads to.
  if (!n || n->directory || !n->link.empty()) return false;
  bytes = n->bytes ? *n->bytes : std::string();
  return true;
}

bool MemoryFileSystem::Stat(const std::string& path, bool& isDirectory) {
  const Node* n = Follow(Absolute(path));
  if (!n || n->special) return false;
  isDirectory = n->directory;
  return true;
}

bool MemoryFileSystem::List(const std::string& directory, std::vector<DirEntry>& entries) {
  entries.clear();
  const std::string abs = Absolute(directory);
  const Node* d = Find(abs);
  if (!d || !d->directory) return false;
  for (const auto& n : nodes_) {
    // Direct children only: listing /a gives "b" for /a/b and leaves out /a/b/c. A link is listed
    // under its own name and not as a directory, whatever it leads to.
    if (n.path == "/" || ParentOf(n.path) != abs) continue;
    entries.push_back({n.path.substr(n.path.rfind('/') + 1), n.directory});
  }
  return true;
}

std::unique_ptr<ByteReader> MemoryFileSystem::Open(const std::string& path) {
  const Node* n = Follow(Absolute(path));
  if (!n || n->directory || !n->readable) return nullptr;
  // Special nodes carry no bytes, and the reader dereferences its pointer, so it gets an empty
  // string in place of null.
  return std::make_unique<StringReader>(n->bytes ? n->bytes : std::make_shared<const std::string>());
}

std::unique_ptr<PositionalFile> MemoryFileSystem::OpenPositional(const std::string& path) {
  const Node* n = Find(Absolute(path));
  if (!n || n->directory || !n->readable) return nullptr;
  return std::make_unique<StringAtPositions>(n->bytes ? n->bytes : std::make_shared<const std::string>());
}

bool MemoryFileSystem::Truncate(const std::string& path, size_t size) {
  Node* n = Find(Absolute(path));
  // Links and special nodes have no bytes to cut and are refused. A size beyond the present end
  // would lengthen the file with zero bytes.
  if (!n || n->directory || !n->bytes) return false;
  // In place: every reader opened on the file sees it shorter.
  const_cast<std::string&>(*n->bytes).resize(size);
  return true;
}

bool MemoryFileSystem::WriteAtomic(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteError ignored;
  return WriteAtomic(path, bytes, ignored);
}

bool MemoryFileSystem::WriteAtomic(const std::string& path, const std::vector<uint8_t>& bytes, WriteError& reason,
                                   std::string_view kind) {
  // This also sets reason to kNone when writes are allowed, which is what the caller finds after a
  // success.
  reason = failWrites;
  if (failWrites != WriteError::kNone) return false;
  // As on the host: a link is written through only to a regular file the
  // user may write; nothing but a regular file is replaced.
  std::string abs = Absolute(path);
  const Node* own = Find(abs);
  if (own && !own->link.empty()) {
    // From here abs is the path of the file at the end of the links, so the write replaces that
    // file and leaves the link as it is. Passing abs as both input and output works because Follow
    // copies the input first.
    const Node* end = Follow(abs, &abs);
    if (!end || end->directory || end->special) {
      reason = WriteError::kNotRegularFile;
      return false;
    }
    if (!end->writable) {
      reason = WriteError::kFileNotWritable;
      return false;
    }
    // A non-empty kind is the beginning the existing file must have; a file shorter than kind
    // fails too. It is compared only when writing through a link, not when a file is replaced
    // directly.
    if (!kind.empty() && (!end->bytes || end->bytes->compare(0, kind.size(), kind) != 0)) {
      reason = WriteError::kForeignFile;
      return false;
    }
  } else if (own && (own->directory || own->special)) {
    reason = WriteError::kNotRegularFile;
    return false;
  }
  // AddFile would create missing directories by itself, so their absence has to be reported before
  // it is called.
  const Node* parent = Find(ParentOf(abs));
  if (!parent || !parent->directory) {
    reason = WriteError::kNoDirectory;
    return false;
  }
  AddFile(abs, bytes);
  return true;
}

std::string MemoryFileSystem::CurrentDirectory() { return cwd_; }

bool MemoryFileSystem::ChangeDirectory(const std::string& path) {
  const std::string abs = Absolute(path);
  const Node* n = Find(abs);
  if (!n || !n->directory) return false;
  // Stored in normalised form, because Absolute puts it in front of every relative path.
  cwd_ = abs;
  return true;
}

}  // namespace qor
