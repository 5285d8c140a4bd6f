// The colour file QOR.COL and the settings file QOR.SET as blocks of a
// source. Their layout belongs to the viewer's settings, a floor above the
// builder, so the builder reads them through this interface; qordoc hands
// in the implementation (tools/qordoc/ConfigurationFiles).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "authoring/HypertextFiles.h"
#include "authoring/SourceSyntax.h"

namespace qordoc {

enum class ConfigurationKind { Colours, Settings };

// A @colourfile or @settingsfile block while it is built.
struct ConfigurationBlock {
  ConfigurationKind kind = ConfigurationKind::Colours;
  Bytes bytes;              // the fixed layout, filled as directives come
  std::vector<bool> given;  // colour entries 1-15, or the five settings
  bool raw = false;         // @raw gave the whole file
};

class ConfigurationFormat {
 public:
  virtual ~ConfigurationFormat() = default;
  // QOR.COL or QOR.SET by its file name (any case, any directory), or false.
  virtual bool KindOf(const std::string& fileName, ConfigurationKind& kind) const = 0;
  virtual ConfigurationBlock NewBlock(ConfigurationKind kind) const = 0;
  // One directive of the block; false with why.
  virtual bool Directive(ConfigurationBlock& block, std::string_view word, const std::vector<Argument>& args,
                         std::string& why) const = 0;
  // The file's bytes; false with why when a colour entry is missing.
  virtual bool Finish(const ConfigurationBlock& block, Bytes& out, std::string& why) const = 0;
};

}  // namespace qordoc
