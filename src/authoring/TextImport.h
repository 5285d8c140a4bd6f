// Sources made from UTF-8 texts and Markdown files: one text each, under a
// DOS name a reader can tell apart, lines laid out on the 80 cells of a
// page, characters without a code page 437 form transliterated, the links
// between the files made links between their texts, figures made pictures.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "authoring/SourceBuild.h"

namespace qordoc {

struct ImportedSource {
  std::string sourceName;  // e.g. "README-de.qds": the file's name, its case kept
  std::string textName;    // e.g. "README-D.ZXT"
  std::string text;        // the source
};

struct ImportedPicture {
  std::string name;  // e.g. "TRPL04-0.GIF"
  Bytes bytes;
};

struct ImportResult {
  std::vector<ImportedSource> sources;  // the start text first
  std::vector<ImportedPicture> pictures;
  std::vector<Diagnostic> diagnostics;  // warnings at the lines of the files given
  // The texts in the book's order: the start text, then as its links (a
  // SUMMARY.md, an Inhalt list) name them, and so on.
  std::vector<std::string> order;
};

struct ImportOptions {
  // Every transliterated character's first use in each file, not one summary.
  bool verbose = false;
  // Reads a figure's file by its path (the Markdown file's directory joined
  // with the figure's address); null: figures keep their text.
  std::function<bool(const std::string& path, Bytes& bytes)> readFile;
};

// files: name (a path; ".md" and ".markdown" are Markdown, anything else
// plain text) and UTF-8 content; the first is the start text. Every file
// is reached from it: those its links do not reach are listed at its end.
ImportResult ImportTexts(const std::vector<SourceFile>& files, const ImportOptions& options = {});

// The text name a file is imported as when it is alone: its DOS name.
std::string ImportedTextName(const std::string& fileName);

// Where a book's text starts among the files of a folder (relative paths):
// SUMMARY.md, README.md or index.md at its top (any case), else the first.
size_t StartOfBook(const std::vector<std::string>& paths);

bool IsMarkdownName(const std::string& name);

}  // namespace qordoc
