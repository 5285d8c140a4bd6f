/*
 * Resolves file requests against an in-memory map laid over the host's file system. Each path a
 * DocumentFiles member takes is first made absolute and normal against directory_, and that form
 * is the key in held_. Single-file lookups try held_ first and turn to the host only with onHost_
 * set, while List merges both. The functions that take DOS names go through the qor file service
 * instead, so their answers depend on the files in use when they are called.
 */
#include "DocumentFiles.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "base/Cp437.h"
#include "platform/Machine.h"
#include "platform/host/HostFileSystem.h"
#include "platform/machine/FileService.h"

namespace qordoc {

namespace fs = std::filesystem;

namespace {

class BytesReader : public qor::ByteReader {
 public:
  explicit BytesReader(Bytes bytes) : bytes_(std::move(bytes)) {}
  size_t Read(uint8_t* buffer, size_t n) override {
    // pos_ never passes the size, so the subtraction cannot wrap; at the end take is 0, which
    // stops the callers' read loops.
    const size_t take = std::min(n, bytes_.size() - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, take);
    pos_ += take;
    return take;
  }

 private:
  Bytes bytes_;
  size_t pos_ = 0;
};

// Gives a directory one spelling: "/docs/" and "/docs/." both become "/docs". The root keeps its
// slash because the loop stops at one character.
std::string Normal(const fs::path& path) {
  std::string out = path.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace

std::string AbsoluteHostPath(const std::string& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path.empty() ? "." : path, ec);
  return Normal(ec ? fs::path(path) : absolute);
}

bool ReadHostFile(const std::string& path, Bytes& bytes) {
  qor::HostFileSystem host;
  bool isDirectory = false;
  if (!host.Stat(path, isDirectory) || isDirectory) return false;
  std::unique_ptr<qor::ByteReader> reader = host.Open(path);
  if (!reader) return false;
  // Cleared only once the file is open, so a false return leaves the caller's bytes as they were.
  bytes.clear();
  uint8_t chunk[65536];
  for (size_t n; (n = reader->Read(chunk, sizeof chunk)) > 0;) bytes.append(reinterpret_cast<char*>(chunk), n);
  return true;
}

bool WriteHostFile(const std::string& path, const Bytes& bytes) {
  return qor::HostFileSystem().WriteAtomic(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

DocumentFiles::DocumentFiles(const std::string& directory, bool onHost)
    : directory_(AbsoluteHostPath(directory)), onHost_(onHost) {}

std::string DocumentFiles::Absolute(const std::string& path) const {
  if (!path.empty() && path[0] == '/') return Normal(path);
  return Normal(fs::path(directory_) / path);
}

void DocumentFiles::Add(const std::string& path, const Bytes& bytes) { held_[Absolute(path)] = bytes; }

bool DocumentFiles::HeldDirectory(const std::string& absolute) const {
  // The closing slash keeps "/docs" from matching "/docs2/A.TXT". The map is sorted, so
  // lower_bound lands on the first key under the prefix if there is one.
  const std::string prefix = absolute == "/" ? "/" : absolute + "/";
  const auto it = held_.lower_bound(prefix);
  return it != held_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

bool DocumentFiles::Executable(const std::string& hostPath) {
  const std::string path = Absolute(hostPath);
  if (held_.count(path)) return true;
  return onHost_ && access(path.c_str(), X_OK) == 0;
}

bool DocumentFiles::Stat(const std::string& path, bool& isDirectory) {
  const std::string absolute = Absolute(path);
  if (held_.count(absolute)) {
    isDirectory = false;
    return true;
  }
  if (HeldDirectory(absolute)) {
    isDirectory = true;
    return true;
  }
  return onHost_ && host_.Stat(absolute, isDirectory);
}

bool DocumentFiles::List(const std::string& directory, std::vector<qor::DirEntry>& entries) {
  const std::string absolute = Absolute(directory);
  entries.clear();
  bool found = false;
  if (onHost_) found = host_.List(absolute, entries);
  const std::string prefix = absolute == "/" ? "/" : absolute + "/";
  for (auto it = held_.lower_bound(prefix); it != held_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
       ++it) {
    found = true;
    const std::string rest = it->first.substr(prefix.size());
    const size_t slash = rest.find('/');
    // Only the first component below the directory is listed: in "/docs", the held
    // "/docs/pics/A.GIF" leaves "pics/A.GIF" and gives the directory "pics"; without a slash the
    // whole rest is a file name.
    const qor::DirEntry entry{rest.substr(0, slash), slash != std::string::npos};
    bool known = false;
    // Several held files in one subdirectory would repeat its name, and a host entry of the same
    // name is already there; the first one stays.
    for (const qor::DirEntry& e : entries) known = known || e.name == entry.name;
    if (!known) entries.push_back(entry);
  }
  return found || absolute == "/";
}

std::unique_ptr<qor::ByteReader> DocumentFiles::Open(const std::string& path) {
  const std::string absolute = Absolute(path);
  const auto it = held_.find(absolute);
  // The reader owns a copy of the bytes, so replacing the held file later does not disturb a read
  // under way.
  if (it != held_.end()) return std::make_unique<BytesReader>(it->second);
  return onHost_ ? host_.Open(absolute) : nullptr;
}

bool DocumentFiles::WriteAtomic(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Written to memory only, even with onHost_ set: the host's file stays unchanged, and later
  // reads through this object see the new bytes.
  held_[Absolute(path)] = Bytes(bytes.begin(), bytes.end());
  return true;
}

bool DocumentFiles::ChangeDirectory(const std::string& path) {
  bool isDirectory = false;
  if (!Stat(path, isDirectory) || !isDirectory) return false;
  // Stat has resolved path against the old directory_, as Absolute does here; a failed change
  // leaves directory_ alone.
  directory_ = Absolute(path);
  return true;
}

bool ReadDocumentFile(const std::string& dosName, Bytes& bytes) {
  if (!qor::FileExists(dosName)) return false;
  qor::InputFile file;
  if (!file.Open(dosName, 65536)) return false;
  bytes.clear();
  uint8_t chunk[65536];
  for (size_t n; (n = file.ReadBlock(chunk, sizeof chunk)) > 0;) {
    bytes.append(reinterpret_cast<char*>(chunk), n);
    // A block shorter than the buffer is taken as the last one.
    if (n < sizeof chunk) break;
  }
  file.Close();
  return true;
}

bool ProgramRunnable(DocumentFiles& files, const std::string& dosName) {
  std::string host;
  if (!qor::FileExists(dosName) || !qor::ResolveDosName(dosName, host)) return false;
  return UpperCaseName(dosName).find(".BAT") != std::string::npos || files.Executable(host);
}

std::string ShownPath(const std::string& dosName) {
  std::string host;
  if (dosName.empty() || !qor::ResolveDosName(dosName, host)) return qor::Cp437ToUtf8(dosName);
  const std::string directory = qor::TheFiles().CurrentDirectory();
  const std::string prefix = directory == "/" ? "/" : directory + "/";
  // With "/docs" current, "/docs/pics/A.GIF" is shown as "pics/A.GIF", but "/docs2/A.TXT" in full.
  return host.compare(0, prefix.size(), prefix) == 0 ? host.substr(prefix.size()) : host;
}

}  // namespace qordoc
