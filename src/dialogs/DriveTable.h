#pragma once
// The drives the file selector offers: found once, then only marked by the
// selector for the drive it starts on.
#include "platform/machine/DosDrives.h"

namespace qor {

struct DriveTable {
  bool driveAvailable[kDriveCount] = {};  // index 0 is drive A
  bool scanned = false;
};
const DriveTable& TheDriveTable();
// Drive 1 (A) to 6 (F) is to be offered: the start drive always is.
void MarkDriveAvailable(int drive);

// Fills driveAvailable; called once at program start.
void ScanDrives();
// drive: 1 = A ... 26 = Z. A drive that is available but holds no readable
// disk is not ready; asking never brings up a prompt.
bool DriveIsReady(int drive);

void ResetDriveTable();

}  // namespace qor
