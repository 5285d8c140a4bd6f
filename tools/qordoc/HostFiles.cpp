/*
 * Moves whole files between the host and memory, and finds the files that DOS names lead to. A
 * name is walked component by component, each one matched in its directory without regard to ASCII
 * case, and the resulting host path then serves reading, existence and execution tests alike. The
 * memory source skips the walk and compares normalised names instead.
 */
#include "HostFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

#include "Cp437.h"

namespace qordoc {

namespace fs = std::filesystem;

// The test for a regular file turns directories away before a stream is opened on them.
bool ReadHostFile(const std::string& path, Bytes& bytes) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteHostFile(const std::string& path, const Bytes& bytes) {
  // The temporary file lies beside the target, so the rename stays within one directory; the
  // process id keeps two running processes from sharing it. Until the rename, the old file remains
  // untouched.
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails late, on a full disk for instance, shows
    // in the stream state before the rename.
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

namespace {

std::string AsciiUpper(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

bool FindInDirectory(const std::string& directory, const std::string& name, std::string& found) {
  std::error_code ec;
  const fs::path dir = directory.empty() ? fs::path(".") : fs::path(directory);
  if (fs::exists(dir / name, ec)) {
    found = name;
    return true;
  }
  const std::string wanted = AsciiUpper(name);
  // An error while listing ends the search like a missing entry does, without an exception.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (AsciiUpper(entry) == wanted) {
      found = entry;
      return true;
    }
  }
  return false;
}

// With directory_ "docs", "SUB\A.TXT" is looked up as SUB in docs, then A.TXT in the entry found.
// "C:\SUB\A.TXT" starts at "/" instead, and so does "C:SUB\A.TXT". host is set only on success.
bool HostFileSource::Resolve(const std::string& dosName, std::string& host) const {
  // Code page 437 bytes become the UTF-8 the host's names are spelled in.
  std::string name;
  for (char c : dosName) {
    if (c == '\0') break;
    AppendUtf8(name, Cp437ToUnicode(static_cast<uint8_t>(c)));
  }
  std::string base = directory_.empty() ? "." : directory_;
  size_t pos = 0;
  if (name.size() >= 2 && name[1] == ':') {
    if (name[0] != 'C' && name[0] != 'c') return false;  // only C: exists, at the root
    base = "/";
    pos = 2;
  }
  if (pos < name.size() && (name[pos] == '\\' || name[pos] == '/')) base = "/";
  std::string path = base;
  // The last component moves pos to size + 1, which ends the loop. Doubled or trailing separators
  // give empty parts that are skipped.
  while (pos <= name.size()) {
    size_t end = name.find_first_of("\\/", pos);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty()) continue;
    if (part == "." || part == "..") {
      path = (fs::path(path) / part).string();
      continue;
    }
    std::string found;
    if (!FindInDirectory(path, part, found)) return false;
    path = (fs::path(path) / found).string();
  }
  host = path;
  return true;
}

bool HostFileSource::Read(const std::string& dosName, Bytes& bytes) {
  std::string host;
  return Resolve(dosName, host) && ReadHostFile(host, bytes);
}

bool HostFileSource::Exists(const std::string& dosName) {
  std::string host;
  std::error_code ec;
  return Resolve(dosName, host) && fs::is_regular_file(host, ec);
}

bool HostFileSource::Runnable(const std::string& dosName) {
  std::string host;
  if (!Resolve(dosName, host)) return false;
  // A batch file needs no execute permission on the host, but its name must have resolved.
  if (UpperCaseName(dosName).find(".BAT") != std::string::npos) return true;
  return access(host.c_str(), X_OK) == 0;
}

// Add, Read and Exists all build their keys here, which is what makes "a/b.txt" and "A\B.TXT" the
// same file.
std::string MemoryFileSource::Key(const std::string& name) {
  std::string out = UpperCaseName(name);
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

bool MemoryFileSource::Read(const std::string& dosName, Bytes& bytes) {
  const auto it = files_.find(Key(dosName));
  if (it == files_.end()) return false;
  bytes = it->second;
  return true;
}

}  // namespace qordoc
