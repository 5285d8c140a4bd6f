/*
 * Turns DOS names into host paths and does the file work that rests on them: existence tests,
 * linked names, wildcard search, sorted listings, whole-file writes and buffered reading.
 * ResolveDosName is the centre: it converts a name from code page 437 to UTF-8, chooses a base
 * from the drive table or the current directory, and matches one component after another against
 * the host. Host names handed back by the search and listing functions are converted to code page
 * 437 again. The drive table is the state shared by these functions, while an InputFile keeps its
 * own buffer and position.
 */
#include "platform/machine/FileService.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <numeric>

#include "base/Cp437.h"
#include "base/ProgramState.h"
#include "base/UpperCase.h"
#include "platform/Machine.h"

namespace qor {

namespace {

// Indexed by letter minus 'A', so C: is slot 2. An empty string means the drive does not exist.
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
    // DecodeUtf8 moves i past the character it read; nothing else advances the loop.
    char32_t cp = DecodeUtf8(utf8, i);
    // The second range covers the Latin-1 small letters: 0xE4 becomes 0xC4. The division sign 0xF7
    // is no letter and stays, and 0xFF is left out because subtracting 0x20 would turn it into the
    // sharp s, 0xDF.
    if (cp >= 'a' && cp <= 'z')
      cp = cp - 'a' + 'A';
    else if ((cp >= 0xE0 && cp <= 0xFE && cp != 0xF7))
      cp -= 0x20;
    AppendUtf8(out, cp);
  }
  return out;
}

// The entry of dir that matches component: an exact match first, then the
// first in directory order of those that differ only in case.
bool MatchComponent(const std::string& dir, const std::string& component, std::string& matched) {
  bool isDirectory = false;
  if (TheFiles().Stat(JoinPath(dir, component), isDirectory)) {
    matched = component;
    return true;
  }
  std::vector<DirEntry> entries;
  // A parent that cannot be listed counts as no match, and matched is left untouched.
  if (!TheFiles().List(dir, entries)) return false;
  const std::string folded = FoldName(component);
  const DirEntry* first = nullptr;
  for (const auto& e : entries)
    if (FoldName(e.name) == folded && (!first || ComesFirstInDirectoryOrder(e.name, first->name))) first = &e;
  if (!first) return false;
  // The host's own spelling is returned, since a path built from the document's spelling would
  // miss on a case-sensitive host.
  matched = first->name;
  return true;
}

// The sort key of directory order: the code page 437 form, upper-cased.
std::string OrderKey(const std::string& hostName) {
  std::string key = Utf8ToCp437(hostName);
  // The cast to uint8_t keeps bytes from 0x80 up from reaching UpperCase as negative values.
  for (char& c : key) c = static_cast<char>(UpperCase(static_cast<uint8_t>(c)));
  return key;
}

// "X:" in front; the letter is ASCII whatever the locale's ctype says.
bool HasDrive(std::string_view name) {
  const char letter = UpperAscii(name.empty() ? '\0' : name[0]);
  return name.size() >= 2 && name[1] == ':' && letter >= 'A' && letter <= 'Z';
}

// Neither a drive nor a leading separator: the name is seen from a directory.
bool IsRelativeName(std::string_view name) {
  return !name.empty() && !HasDrive(name) && name[0] != '\\' && name[0] != '/';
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
namespace {
const StateReset driveRootsReset(StateFloor::kMachine, ResetDriveRoots);
}  // namespace

// Returns a reference into the table, so a later SetDriveRoot or reset changes what the caller
// sees. A character that is no letter gets the static empty string, the same answer as an absent
// drive.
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
  if (HasDrive(rest)) {
    const char drive = UpperAscii(rest[0]);
    const std::string& root = files.driveRoots[drive - 'A'];
    if (root.empty()) {
      // The empty host is what tells WriteWholeFile that there is no path at all, as opposed to a
      // path that does not exist yet.
      host.clear();
      return false;
    }
    // A drive without a leading separator is relative to that drive's root,
    // unless the current directory lies on it.
    const bool cwdOnDrive = base.rfind(root, 0) == 0;
    // With C: at "/" and the current directory /home/u, "C:A.TXT" starts from /home/u but
    // "C:\A.TXT" from "/".
    base = cwdOnDrive && !(rest.size() > 2 && (rest[2] == '\\' || rest[2] == '/')) ? base : root;
    rest = rest.substr(2);
  }
  if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
    // Absolute on the current drive: the host root (C:) unless a drive named another root.
    if (name.size() < 2 || name[1] != ':') base = "/";
  }
  std::vector<std::string> components;
  size_t i = 0;
  // Empty pieces are skipped, so a leading, doubled or trailing separator adds no component. At
  // the end j is rest.size(), which makes i one larger and ends the loop.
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
    // Steps back in the path text, even out of a component that was not found; found stays false
    // in that case.
    if (c == "..") {
      path = ParentOf(path);
      continue;
    }
    std::string matched;
    // After the first miss nothing more is looked up, and the remaining components are appended as
    // spelled. If only /Docs exists, "\docs\new\a.txt" gives /Docs/new/a.txt and false, a path fit
    // for creating the file.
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
  // An empty name would otherwise resolve to the current directory.
  if (dosName.empty()) return false;
  std::string host;
  if (!ResolveDosName(dosName, host)) return false;
  bool isDir = false;
  return TheFiles().Stat(host, isDir) && !isDir;
}

// Gives 5 for "DOCS\A.TXT" and 2 for "C:A.TXT". For a name ending in a separator the result equals
// its length, which substr still accepts.
size_t LastComponentStart(std::string_view dosName) {
  const size_t separator = dosName.find_last_of("\\/");
  if (separator != std::string_view::npos) return separator + 1;
  return HasDrive(dosName) ? 2 : 0;
}

std::string DirectoryPartOf(std::string_view dosName) {
  return std::string(dosName.substr(0, LastComponentStart(dosName)));
}

bool ResolveLinkedName(std::string_view name, std::string_view holderName, std::string& resolved) {
  // Set before any test, so that each return of false leaves the plain name in resolved.
  resolved.assign(name);
  if (name.empty()) return false;
  if (FileExists(name)) return true;
  if (!IsRelativeName(name)) return false;
  // A holder without a directory part lies where the first try looked.
  const std::string directory = DirectoryPartOf(holderName);
  if (directory.empty()) return false;
  // The directory part keeps its separator or colon, so plain appending is enough: holder
  // "DOCS\LETTER.TXT" and name "PIC.PCX" give "DOCS\PIC.PCX".
  std::string beside = directory;
  beside.append(name);
  if (!FileExists(beside)) return false;
  resolved = std::move(beside);
  return true;
}

bool ComesFirstInDirectoryOrder(const std::string& a, const std::string& b) {
  const std::string keyA = OrderKey(a), keyB = OrderKey(b);
  // std::string compares its bytes as unsigned char.
  if (keyA != keyB) return keyA < keyB;
  // "a.txt" and "A.TXT" share one key; the byte comparison puts "A.TXT" first, so the result does
  // not depend on the order in which the host lists them.
  return a < b;
}

// Uses the same ordering as ComesFirstInDirectoryOrder, but computes each key once instead of at
// each comparison. The two must stay in step, or FindFirstFile would pick a different first file
// than a listing shows.
void SortInDirectoryOrder(std::vector<DirEntry>& entries) {
  std::vector<std::string> keys;
  keys.reserve(entries.size());
  for (const DirEntry& e : entries) keys.push_back(OrderKey(e.name));
  std::vector<size_t> order(entries.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
    if (keys[x] != keys[y]) return keys[x] < keys[y];
    return entries[x].name < entries[y].name;
  });
  std::vector<DirEntry> sorted;
  sorted.reserve(entries.size());
  // Entries are moved only after the sort, because the comparison reads their names.
  for (size_t i : order) sorted.push_back(std::move(entries[i]));
  entries = std::move(sorted);
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  // Iterative glob with backtracking over the last '*'.
  size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || UpperAscii(mask[m]) == UpperAscii(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      // The '*' is first taken to match nothing; its place and the current name position are kept
      // for a retry.
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      // On a mismatch the last '*' takes one more character. With mask "*.T" and name "A.B.T" the
      // first '.' fits but 'B' does not match 'T', so the '*' grows until it covers "A.B".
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
  if (dosDirectory.empty())
    host = TheFiles().CurrentDirectory();
  else if (!ResolveDosName(dosDirectory, host))
    return false;
  if (!TheFiles().List(host, entries)) return false;
  // Must come before the conversion below, since OrderKey expects the host's UTF-8 names.
  SortInDirectoryOrder(entries);
  for (auto& e : entries) e.name = Utf8ToCp437(e.name);
  return true;
}

bool FindFirstFile(std::string_view mask, std::string& name) {
  const size_t start = LastComponentStart(mask);
  const std::string directory(mask.substr(0, start));
  const std::string_view pattern = mask.substr(start);
  std::string host;
  if (directory.empty())
    host = TheFiles().CurrentDirectory();
  else if (!ResolveDosName(directory, host))
    return false;
  std::vector<DirEntry> entries;
  if (!TheFiles().List(host, entries)) return false;
  const DirEntry* first = nullptr;
  for (const auto& e : entries) {
    if (e.directory) continue;
    // A name without an exact code page 437 form could not be opened by it.
    const std::string cp437 = Utf8ToCp437(e.name);
    if (Cp437ToUtf8(cp437) != e.name || !MatchesMask(cp437, pattern)) continue;
    // Keeps the earliest match in a single pass, without sorting. The pointer stays valid because
    // entries is not changed meanwhile.
    if (!first || ComesFirstInDirectoryOrder(e.name, first->name)) first = &e;
  }
  if (!first) return false;
  name = Utf8ToCp437(first->name);
  return true;
}

bool WriteWholeFile(std::string_view dosName, const std::vector<uint8_t>& bytes, WriteError* reason,
                    std::string_view kind) {
  WriteError why = WriteError::kNoDirectory;  // an absent drive
  std::string host;
  // The result is ignored on purpose: a file yet to be created resolves to false but still yields
  // a usable host path.
  ResolveDosName(dosName, host);
  const bool written = !host.empty() && TheFiles().WriteAtomic(host, bytes, why, kind);
  if (reason) *reason = written ? WriteError::kNone : why;
  return written;
}

bool InputFile::Open(std::string_view dosName, size_t bufferSize) {
  // Closing first means that a failed Open leaves no earlier file readable.
  Close();
  std::string host;
  if (!ResolveDosName(dosName, host)) return false;
  reader_ = TheFiles().Open(host);
  if (!reader_) return false;
  // At least one byte, since a read into an empty buffer would return 0 and look like the end of
  // the file.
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

// Overwrites the buffer, so it may be called only once pos_ has reached end_, as its callers
// check. A closed file and the end of the data both give false.
bool InputFile::Fill() {
  if (!reader_) return false;
  pos_ = 0;
  end_ = reader_->Read(buffer_.data(), buffer_.size());
  return end_ > 0;
}

// Shares buffer and position with ReadByte and PeekByte, so the calls can be mixed. With a 4-byte
// buffer, a 7-byte file and n of 10 it copies 4, then 3, then stops and sets eof_. Unlike in
// ReadByte, a 0x1A in the data has no effect here.
size_t InputFile::ReadBlock(uint8_t* out, size_t n) {
  size_t got = 0;
  while (got < n) {
    if (pos_ >= end_ && !Fill()) break;
    const size_t take = std::min(n - got, end_ - pos_);
    std::memcpy(out + got, buffer_.data() + pos_, take);
    pos_ += take;
    got += take;
  }
  eof_ = got < n;
  return got;
}

}  // namespace qor
