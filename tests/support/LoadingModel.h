#pragma once
// The loading rules of a hypertext file pair, byte by byte as the format
// states them, on strings: what the document must hold after a load, to
// compare the loader with. Also reads back the loaded document the same way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qor::test {

struct ModelLink {
  uint16_t flags = 0;
  std::string labelName = std::string(21, '\0');
  std::string target = std::string(51, '\0');
  uint8_t column = 0;
  uint8_t extent = 0;
  bool operator==(const ModelLink&) const = default;
};

struct ModelLine {
  std::string cells = std::string(80, '\0');
  bool sectionBreak = false;
  bool highlighted = false;
  std::vector<ModelLink> links;  // chain order
  bool operator==(const ModelLine&) const = default;
};

// The lines of a load of text (and index, when given); left is the heap
// budget not in use when the load begins (the empty document counted).
std::vector<ModelLine> ModelLoad(const std::string& text, const std::string* index, size_t left);

// The document in memory, read back as lines (links in chain order).
std::vector<ModelLine> LoadedLines();

// A line as text for failure messages.
std::string Describe(const ModelLine& line);

}  // namespace qor::test
