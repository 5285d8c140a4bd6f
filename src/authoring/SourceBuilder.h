// The builder's inside, shared by the files that build each kind of block
// (SourceBuild: the sources and their blocks; TextBuild: texts; HotAreaBuild:
// hot-area files; PictureBuild: pictures; ConfigurationBuild: colour and
// settings files; LinkChecks: where the links of the build lead).
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/ConfigurationFormat.h"
#include "authoring/HotAreaFiles.h"
#include "authoring/HypertextFiles.h"
#include "authoring/PictureDrawing.h"
#include "authoring/SourceBuild.h"
#include "authoring/SourceSyntax.h"
#include "authoring/TextOutline.h"
#include "document/LinkTarget.h"

namespace qordoc::building {

// The file part of a DOS name, upper-cased: how a reference names a text of the build.
inline std::string BaseName(const Bytes& name) {
  const size_t cut = name.find_last_of("\\/:");
  return UpperCaseName(cut == Bytes::npos ? name : name.substr(cut + 1));
}

struct Reference {
  uint16_t flags = 0;
  Bytes label;
  Bytes target;
  Origin at;
};

// The path of a target: up to its first blank (the rest are a program's arguments).
inline Bytes TargetPath(const Bytes& target) {
  std::string path, arguments;
  qor::SplitTarget(target, path, arguments);
  return path;
}

inline std::string Shown(const Bytes& cp437) { return qor::Cp437ToUtf8(cp437); }

struct TextBlock {
  std::string name;
  std::string file;
  int line = 0;
  Hypertext doc;
  bool headerSet = false;
  bool indexEnded = false;  // after @endindex: lines without groups
  bool groupsOnly = false;  // after @notext: no more text lines
  bool highlightBlock = false;
  bool lastIsGroup = false;  // the last entry has a group that directives attach to
  size_t lastLength = 0;     // cells of the text line of that group
  std::vector<Reference> references;
  std::vector<Origin> lineOrigins;               // one per group
  std::vector<std::vector<Origin>> linkOrigins;  // one per group's link
};

struct HotAreaBlock {
  std::string name;
  std::string file;
  int line = 0;
  HotAreaFile areas;
  std::vector<bool> explicitNext;
  std::vector<Origin> origins;  // of each area
  std::vector<Reference> references;
};

struct ConfigurationFileBlock {
  std::string name;
  std::string file;
  int line = 0;
  ConfigurationBlock block;
};

struct PictureFileBlock {
  std::string name;
  std::string file;
  int line = 0;
  Raster raster;
};

class Builder {
 public:
  explicit Builder(const BuildOptions& options) : options_(options) {}
  BuildResult Run(const std::vector<SourceFile>& sources);

 private:
  void Error(const std::string& m) { result_.diagnostics.push_back({Severity::Error, file_, line_, column_, m}); }
  void Warn(const std::string& m) { result_.diagnostics.push_back({Severity::Warning, file_, line_, column_, m}); }
  // At a byte offset of the current source line.
  void ErrorAt(size_t offset, const std::string& m) {
    result_.diagnostics.push_back({Severity::Error, file_, line_, ColumnOf(offset), m});
  }
  void ErrorAt(const Origin& at, const std::string& m) {
    result_.diagnostics.push_back({Severity::Error, at.file, at.line, at.column, m});
  }
  void WarnAt(const Origin& at, const std::string& m) {
    result_.diagnostics.push_back({Severity::Warning, at.file, at.line, at.column, m});
  }
  Origin Here() const { return {file_, line_, column_}; }
  // The 1-based character column of a byte offset of the current line.
  int ColumnOf(size_t offset) const {
    int column = 1;
    for (size_t i = 0; i < offset && i < lineText_.size(); ++i)
      if ((static_cast<uint8_t>(lineText_[i]) & 0xC0) != 0x80) ++column;
    return column;
  }

  void Source(const SourceFile& source);
  void Directive(std::string_view word, std::string_view rest);
  void BlockDirective(std::string_view word, const std::vector<Argument>& args);
  void TextDirective(std::string_view word, std::string_view rest);
  void HeaderDirective(std::string_view word, const std::vector<Argument>& args);
  void GroupNumberDirective(std::string_view word, const std::vector<Argument>& args);
  void LinkDirective(const std::vector<Argument>& args);
  void NotextDirective();
  void HotAreaDirective(std::string_view word, std::string_view rest);
  void AreaDirective(const std::vector<Argument>& args);
  void TextLine(std::string_view line);
  bool DecodeCells(std::string_view src, size_t from, size_t to, Bytes& out, std::vector<bool>* mask, bool& broken);
  void AddLine(const Bytes& text, std::vector<LinkRecord> links, uint16_t flags);
  void AddLink(TextBlock& t, LinkRecord link, size_t lineLength, bool unchecked);
  TextBlock& Text();
  LineGroup* AttachGroup(std::string_view word);
  bool String(const Argument& a, Bytes& out);
  bool Number(const Argument& a, unsigned long max, unsigned long& out);
  bool Args(std::string_view rest, std::vector<Argument>& args);
  bool ReadDestination(const Argument& a, uint16_t& flags, Bytes& label, Bytes& target);
  void StartPicture(const std::string& name, const std::vector<Argument>& args);
  void PictureLine(std::string_view line);
  void StartConfiguration(std::string_view word, const std::string& name, const std::vector<Argument>& args);
  void ConfigurationLine(std::string_view word, std::string_view rest);
  void Finish();
  // A built file; null (with an error) when another block writes the same name.
  OutputFile* Output(const std::string& name, const std::string& file, int line, Bytes bytes, OutputKind kind);
  void FinishTexts();
  void FinishHotAreas();
  void FinishPictures();
  void FinishConfigurations();
  void CheckLinks();
  void ContentsOrder(const std::map<std::string, const TextBlock*>& byName);
  void CheckReferences(const std::vector<Reference>& refs, const TextBlock* self, bool fromPicture,
                       const std::map<std::string, const TextBlock*>& byName,
                       const std::map<const TextBlock*, TextOutline>& outlines,
                       std::map<const TextBlock*, std::vector<bool>>& reached);
  bool Exists(const qor::LinkTarget& link);
  bool CheckLinkedFile(const Reference& r, const qor::LinkTarget& link, const Bytes& path,
                       const std::set<std::string>& builtNames, const std::vector<std::string>& names,
                       const std::string& where);
  void TextOutlineWarnings(const TextBlock& t, const TextOutline& outline, const std::vector<bool>& reached);

  const BuildOptions& options_;
  std::string file_;
  int line_ = 0;
  int column_ = 1;
  std::string_view lineText_;
  BuildResult result_;
  enum class Block { None, Text, HotAreas, Picture, Configuration } block_ = Block::None;
  std::vector<ConfigurationFileBlock> configurations_;
  std::vector<TextBlock> texts_;
  std::vector<HotAreaBlock> hotAreas_;
  std::vector<PictureFileBlock> pictures_;
  std::vector<int> linkColumns_;                // source columns of the links of the text line being added
  std::map<std::string, std::string> outputs_;  // upper-cased name of a built file -> where it was declared
};

}  // namespace qordoc::building
