/*
 * Turns a WriteError into a German message of three texts in code page 437: the file concerned,
 * the reason, and the note that an existing file stays unchanged.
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
constexpr auto kOther = Cp437("Fehler beim Schreiben.");
}  // namespace

std::string_view SaveFailureReason(WriteError reason) {
  switch (reason) {
    case WriteError::kDiskFull: return kDiskFull;
    case WriteError::kReadOnly: return kReadOnly;
    case WriteError::kNoPermission: return kNoPermission;
    case WriteError::kNoDirectory: return kNoDirectory;
    // These two share the general sentence after the switch. Without a default label the compiler
    // can warn when a new WriteError value has no case here.
    case WriteError::kNone:
    case WriteError::kOther: break;
  }
  return kOther;
}

void ShowSaveFailure(std::string_view fileName, WriteError reason) {
  // The name is inserted as it comes, so it should already be in code page 437 like the text
  // around it.
  const std::string what = std::string(kCouldNotSave.view()) + std::string(fileName) + std::string(kNotSaved.view());
  ShowMessage(what, SaveFailureReason(reason), kOldFileKept);
}

}  // namespace qor
