/*
 * Writes a text out as UTF-8 without drawing a page. DumpDocument picks the file, replaces the
 * document in memory by it and passes the result of DocumentAsText to the output, reporting
 * problems as an exit status.
 */
#include "shell/TextDump.h"

#include "base/Cp437.h"
#include "base/LocaleEncoding.h"
#include "document/Document.h"
#include "document/LineStore.h"
#include "document/Loader.h"
#include "platform/machine/FileService.h"
#include "shell/MainLoop.h"

namespace qor {

namespace {

bool IsEmptyLine(const Line& line) {
  for (char c : StoredCells(line))
    if (c != 0) return false;
  return true;
}

void Report(std::FILE* errors, const std::string& name, const char* problem) {
  std::fprintf(errors, "qor: %s%s%s\n", Cp437ToLocale(name).c_str(), name.empty() ? "" : ": ",
               Cp437ToLocale(Utf8ToCp437(problem)).c_str());
}

}  // namespace

std::string DocumentAsText() {
  const Document& doc = TheDocument();
  // A single line without stored characters gives no text at all instead of a lone newline.
  if (!doc.firstLine || (!doc.firstLine->next && !doc.firstLine->sectionBreak && IsEmptyLine(*doc.firstLine)))
    return {};
  std::string out;
  for (const Line* line = doc.firstLine; line; line = line->next) {
    if (line->sectionBreak) {
      out += "\f\n";
      continue;
    }
    const size_t start = out.size();
    // This is a byte offset in out, not a column, as one cell can take several UTF-8 bytes. For
    // "ä" and a blank, 3 bytes are added, last stands after 2, and the resize drops the blank.
    size_t last = start;  // after the last cell that is not a blank
    char cells[kLineCells];
    CopyCells(*line, cells);
    for (char c : cells) {
      AppendUtf8(out, kCp437ToUnicode[static_cast<uint8_t>(c)]);
      if (c != ' ' && c != 0) last = out.size();
    }
    out.resize(last);
    out += '\n';
  }
  return out;
}

int DumpDocument(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* errors) {
  std::string name;
  if (arguments.size() == 1) {
    name = StartupTextName(arguments[0]);
    if (!FileExists(name)) {
      Report(errors, name, "Datei nicht gefunden");
      return kExitFailedDocument;
    }
  } else if (!FindStartupText("", name)) {
    Report(errors, "", "keine Datei *.ZXT im aktuellen Verzeichnis");
    return kExitFailedDocument;
  }
  SetTextFile(name);
  FreeDocumentLines();
  StartEmptyDocument();
  CheckMemory();
  switch (ReadDocumentFiles()) {
    case LoadOutcome::kCannotOpen: Report(errors, name, "Datei kann nicht gelesen werden"); return kExitFailedDocument;
    case LoadOutcome::kRejected:
      Report(errors, TheLoaderState().indexFileName, "Verweisindex in einer Version, die nicht gelesen wird");
      return kExitFailedDocument;
    case LoadOutcome::kLoaded: break;
  }
  const std::string text = DocumentAsText();
  std::fwrite(text.data(), 1, text.size(), out);
  // Output may still be buffered after fwrite; flushing brings a failed write to light before
  // success is returned.
  if (std::fflush(out) != 0) {
    Report(errors, "", "die Ausgabe konnte nicht geschrieben werden");
    return kExitFailedDocument;
  }
  // Checked after the writing, so the part of the text that did fit is still put out, with a
  // failure status.
  if (!TheDocument().memoryOk) {
    Report(errors, name, "zu lang: der Speicher reichte nicht für den ganzen Text");
    return kExitFailedDocument;
  }
  return kExitOk;
}

}  // namespace qor
