/*
 * Puts the message for a failed save together from fixed pieces in code page 437. A switch turns
 * the error code into one sentence, and the box shows that sentence between a line with the file's
 * name and a fixed line about the old file.
 */
#include "dialogs/SaveFailureMessage.h"

#include <string>

#include "base/Cp437.h"
#include "screen/MessageBoxes.h"

namespace qor {

namespace {
constexpr auto kCouldNotSave = Cp437("Konnte ");
constexpr auto kNotSaved = Cp437(" nicht speichern.");
constexpr auto kOldFileKept = Cp437("Eine vorhandene Datei bleibt unverändert.");
constexpr auto kDiskFull = Cp437("Der Datenträger ist voll.");
constexpr auto kReadOnly = Cp437("Der Datenträger ist schreibgeschützt.");
constexpr auto kNoPermission = Cp437("Keine Schreibberechtigung im Verzeichnis.");
constexpr auto kNoDirectory = Cp437("Das Verzeichnis gibt es nicht.");
constexpr auto kNotRegularFile = Cp437(" ist keine gewöhnliche Datei.");
constexpr auto kFileNotWritable = Cp437("Keine Schreibberechtigung für die Datei.");
constexpr auto kForeignFile = Cp437(" verweist auf eine fremde Datei.");
constexpr auto kOther = Cp437("Fehler beim Schreiben.");
}  // namespace

std::string SaveFailureReason(std::string_view fileName, WriteError reason) {
  // There is no default case: kNone and kOther leave the switch for the general sentence below it,
  // so the caller gets a sentence for them too.
  switch (reason) {
    // This text and the foreign file's begin with a blank because the name goes in front: "A.DAT"
    // gives "A.DAT ist keine gewöhnliche Datei."
    case WriteError::kNotRegularFile: return std::string(fileName) + std::string(kNotRegularFile.view());
    case WriteError::kFileNotWritable: return std::string(kFileNotWritable.view());
    case WriteError::kForeignFile: return std::string(fileName) + std::string(kForeignFile.view());
    case WriteError::kDiskFull: return std::string(kDiskFull.view());
    case WriteError::kReadOnly: return std::string(kReadOnly.view());
    case WriteError::kNoPermission: return std::string(kNoPermission.view());
    case WriteError::kNoDirectory: return std::string(kNoDirectory.view());
    case WriteError::kNone:
    case WriteError::kOther: break;
  }
  return std::string(kOther.view());
}

void ShowSaveFailure(std::string_view fileName, WriteError reason) {
  // The blanks around the name are part of the two constants: "A.DAT" gives "Konnte A.DAT nicht
  // speichern."
  const std::string what = std::string(kCouldNotSave.view()) + std::string(fileName) + std::string(kNotSaved.view());
  ShowMessage(what, SaveFailureReason(fileName, reason), kOldFileKept);
}

}  // namespace qor
