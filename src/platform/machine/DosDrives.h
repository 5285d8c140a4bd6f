#pragma once
// What DOS tells about drives, on the host: the current drive, a drive's
// current directory and whether a drive can be read. Drives are the letters
// the file service maps onto host directories (FileService.h); drive numbers
// count from 1 = A to 26 = Z.
#include <string>

namespace qor {

inline constexpr int kDriveCount = 26;

// The drive whose host directory holds the current directory (the deepest
// one when drives nest); 0 when the current directory lies on no drive.
int CurrentDrive();
// The drive's current directory with a leading backslash, "\" at its root,
// in code page 437. DOS keeps one per drive; here the current drive has the
// process's current directory and every other drive its root.
std::string DriveCurrentDirectory(int drive);
// The drive exists: DOS would answer its free-space query.
bool DriveIsValid(int drive);
// The drive's root directory can be read: a disk is in the drive.
bool DriveRootReadable(int drive);

}  // namespace qor
