#include "dialogs/DriveTable.h"
#include "base/ProgramState.h"

namespace qor {

namespace {
DriveTable table;
}  // namespace

const DriveTable& TheDriveTable() { return table; }

void MarkDriveAvailable(int drive) {
  if (drive >= 1 && drive <= kDriveCount) table.driveAvailable[drive - 1] = true;
}

void ScanDrives() {
  // DOS asks the BIOS for A and B and the free-space query for the rest;
  // on the host both amount to whether the letter names a drive.
  for (int d = 1; d <= kDriveCount; ++d) table.driveAvailable[d - 1] = DriveIsValid(d);
  table.scanned = true;
}

bool DriveIsReady(int drive) {
  if (drive < 1 || drive > kDriveCount || !table.driveAvailable[drive - 1]) return false;
  return DriveRootReadable(drive);
}

void ResetDriveTable() { table = DriveTable{}; }
namespace {
const StateReset driveTableReset(StateFloor::kDialogs, ResetDriveTable);
}  // namespace

}  // namespace qor
