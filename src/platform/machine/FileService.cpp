#include "platform/machine/FileService.h"

#include <cctype>

#include "base/Cp437.h"
#include "platform/Machine.h"

namespace qor {

namespace {

struct FileServiceState {
  std::string driveRoots[26];
};
FileServiceState files = [] {
  FileServiceState s;
  s.driveRoots['C' - 'A'] = "/";
  return s;
}();

// Folds case the way names compare: ASCII letters and the German letters.
std::string FoldName(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = DecodeUtf8(utf8, i);
    if (cp >= 'a' && cp <= 'z') cp = cp - 'a' + 'A';
    else if ((cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)) cp -= 0x20;
    AppendUtf8(out, cp);
  }
  return out;
}

// The entry of dir that matches component: an exact match first, then one
// that differs only in case.
bool MatchComponent(const std::string& dir, const std::string& component, std::string& matched) {
  bool isDirectory = false;
  if (TheFiles().Stat(JoinPath(dir, component), isDirectory)) {
    matched = component;
    return true;
  }
  std::vector<DirEntry> entries;
  if (!TheFiles().List(dir, entries)) return false;
  const std::string folded = FoldName(component);
  for (const auto& e : entries) {
    if (FoldName(e.name) == folded) {
      matched = e.name;
      return true;
    }
  }
  return false;
}

}  // namespace

void SetDriveRoot(char letter, const std::string& hostDirectory) {
  const char up = UpperAscii(letter);
  if (up < 'A' || up > 'Z') return;
  files.driveRoots[up - 'A'] = hostDirectory;
}

void ResetDriveRoots() {
  for (auto& r : files.driveRoots) r.clear();
  files.driveRoots['C' - 'A'] = "/";
}

const std::string& DriveRoot(char letter) {
  static const std::string none;
  const char up = UpperAscii(letter);
  return up >= 'A' && up <= 'Z' ? files.driveRoots[up - 'A'] : none;
}

bool DriveExists(char letter) { return !DriveRoot(letter).empty(); }

bool ResolveDosName(std::string_view dosName, std::string& host) {
  const std::string name = Cp437ToUtf8(dosName);
  std::string rest = name;
  std::string base = TheFiles().CurrentDirectory();
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    const char drive = UpperAscii(rest[0]);
    const std::string& root = files.driveRoots[drive - 'A'];
    if (root.empty()) {
      host.clear();
      return false;
    }
    // A drive without a leading separator is relative to that drive's root,
    // unless the current directory lies on it.
    const bool cwdOnDrive = base.rfind(root, 0) == 0;
    base = cwdOnDrive && !(rest.size() > 2 && (rest[2] == '\\' || rest[2] == '/')) ? base : root;
    rest = rest.substr(2);
  }
  if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
    // Absolute on the current drive: the host root (C:) unless a drive named another root.
    if (name.size() < 2 || name[1] != ':') base = "/";
  }
  std::vector<std::string> components;
  size_t i = 0;
  while (i <= rest.size()) {
    size_t j = rest.find_first_of("\\/", i);
    if (j == std::string::npos) j = rest.size();
    if (j > i) components.push_back(rest.substr(i, j - i));
    i = j + 1;
  }
  std::string path = base;
  bool found = true;
  for (size_t k = 0; k < components.size(); ++k) {
    const std::string& c = components[k];
    if (c == ".") continue;
    if (c == "..") {
      path = ParentOf(path);
      continue;
    }
    std::string matched;
    if (found && MatchComponent(path, c, matched)) {
      path = JoinPath(path, matched);
    } else {
      found = false;
      path = JoinPath(path, c);
    }
  }
  host = path;
  return found;
}

bool FileExists(std::string_view dosName) {
  if (dosName.empty()) return false;
  std::string host;
  if (!ResolveDosName(dosName, host)) return false;
  bool isDir = false;
  return TheFiles().Stat(host, isDir) && !isDir;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  // Iterative glob with backtracking over the last '*'.
  size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || UpperAscii(mask[m]) == UpperAscii(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && (mask[m] == '*' || mask[m] == '?')) ++m;
  return m == mask.size();
}

bool ListDosDirectory(std::string_view dosDirectory, std::vector<DirEntry>& entries) {
  std::string host;
  if (dosDirectory.empty()) host = TheFiles().CurrentDirectory();
  else if (!ResolveDosName(dosDirectory, host)) return false;
  if (!TheFiles().List(host, entries)) return false;
  for (auto& e : entries) e.name = Utf8ToCp437(e.name);
  return true;
}

bool FindFirstFile(std::string_view mask, std::string& name) {
  std::vector<DirEntry> entries;
  if (!ListDosDirectory("", entries)) return false;
  for (const auto& e : entries) {
    if (!e.directory && MatchesMask(e.name, mask)) {
      name = e.name;
      return true;
    }
  }
  return false;
}

bool WriteWholeFile(std::string_view dosName, const std::vector<uint8_t>& bytes, WriteError* reason) {
  WriteError why = WriteError::kNoDirectory;  // an absent drive
  std::string host;
  ResolveDosName(dosName, host);
  const bool written = !host.empty() && TheFiles().WriteAtomic(host, bytes, why);
  if (reason) *reason = written ? WriteError::kNone : why;
  return written;
}

bool InputFile::Open(std::string_view dosName, size_t bufferSize) {
  Close();
  std::string host;
  if (!ResolveDosName(dosName, host)) return false;
  reader_ = TheFiles().Open(host);
  if (!reader_) return false;
  buffer_.assign(bufferSize ? bufferSize : 1, 0);
  pos_ = end_ = 0;
  eof_ = false;
  return true;
}

void InputFile::Close() {
  reader_.reset();
  buffer_.clear();
  pos_ = end_ = 0;
}

bool InputFile::Fill() {
  if (!reader_) return false;
  pos_ = 0;
  end_ = reader_->Read(buffer_.data(), buffer_.size());
  return end_ > 0;
}

size_t InputFile::ReadBlock(uint8_t* out, size_t n) {
  size_t got = 0;
  while (got < n) {
    if (pos_ >= end_ && !Fill()) break;
    const size_t take = std::min(n - got, end_ - pos_);
    for (size_t k = 0; k < take; ++k) out[got + k] = buffer_[pos_ + k];
    pos_ += take;
    got += take;
  }
  eof_ = got < n;
  return got;
}

}  // namespace qor
