/*
 * Answers DOS drive questions from the host directories behind the drive letters. CurrentDrive
 * matches the current directory against each drive's root, and DriveCurrentDirectory builds on its
 * result. Nothing is kept here between calls.
 */
#include "platform/machine/DosDrives.h"

#include <vector>

#include "base/Cp437.h"
#include "platform/Machine.h"
#include "platform/machine/FileService.h"

namespace qor {

namespace {

char DriveLetter(int drive) { return static_cast<char>('A' + drive - 1); }

bool InRange(int drive) { return drive >= 1 && drive <= kDriveCount; }

std::string RootName(int drive) { return std::string(1, DriveLetter(drive)) + ":\\"; }

// The host directory behind a drive; empty when the drive is absent.
std::string HostRoot(int drive) {
  if (!DriveIsValid(drive)) return {};
  return DriveRoot(DriveLetter(drive));
}

// The part of path below root, or false when path does not lie under root.
bool Below(const std::string& path, const std::string& root, std::string& rest) {
  // The root "/" already ends in its separator, so the general test below would look for a second
  // slash.
  if (root == "/") {
    rest = path == "/" ? "" : path;
    return !path.empty() && path[0] == '/';
  }
  if (path == root) {
    rest.clear();
    return true;
  }
  // The slash test keeps /dos2 from counting as below /dos. The rest keeps its slash: /dos/GAMES
  // gives /GAMES.
  if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/') {
    rest = path.substr(root.size());
    return true;
  }
  return false;
}

}  // namespace

bool DriveIsValid(int drive) { return InRange(drive) && DriveExists(DriveLetter(drive)); }

int CurrentDrive() {
  const std::string cwd = TheFiles().CurrentDirectory();
  int best = 0;
  size_t bestLength = 0;
  for (int d = 1; d <= kDriveCount; ++d) {
    const std::string root = HostRoot(d);
    std::string rest;
    if (root.empty() || !Below(cwd, root, rest)) continue;
    // The longest root wins; between equal roots the lower drive number stays.
    if (best == 0 || root.size() > bestLength) {
      best = d;
      bestLength = root.size();
    }
  }
  return best;
}

std::string DriveCurrentDirectory(int drive) {
  if (!DriveIsValid(drive) || drive != CurrentDrive()) return "\\";
  std::string rest;
  Below(TheFiles().CurrentDirectory(), HostRoot(drive), rest);
  if (rest.empty()) return "\\";
  // The leading slash turns into the leading backslash DOS callers expect.
  for (char& c : rest)
    if (c == '/') c = '\\';
  return Utf8ToCp437(rest);
}

bool DriveRootReadable(int drive) {
  if (!DriveIsValid(drive)) return false;
  std::vector<DirEntry> entries;
  // The entries are discarded; only whether the listing succeeded counts.
  return ListDosDirectory(RootName(drive), entries);
}

}  // namespace qor
