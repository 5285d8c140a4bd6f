// The colour and settings file blocks of a build, read through the format
// the caller hands in.
#include "authoring/SourceBuilder.h"

namespace qordoc::building {

// Handles colour and settings blocks from their opening line to the finished file.
// StartConfiguration checks the name and opens a block, ConfigurationLine passes each directive to
// the newest block, and FinishConfigurations turns the collected blocks into outputs. The layout
// is known only to the format in options_, without which no block is opened.
void Builder::StartConfiguration(std::string_view word, const std::string& name, const std::vector<Argument>& args) {
  const ConfigurationFormat* format = options_.configurations;
  ConfigurationKind kind = ConfigurationKind::Colours;
  if (args.size() != 1) Error("@" + std::string(word) + " takes one file name");
  if (!format) {
    Error("colour and settings files are built by qordoc build");
    return;
  }
  // The file name and the directive must agree: QOR.SET under @colourfile gives false != true and
  // is refused.
  if (!format->KindOf(name, kind) || (kind == ConfigurationKind::Colours) != (word == "colourfile")) {
    Error(word == "colourfile" ? "the viewer reads its colours only from QOR.COL"
                               : "the viewer reads its settings only from QOR.SET");
    return;
  }
  configurations_.push_back({name, file_, line_, format->NewBlock(kind)});
  block_ = Block::Configuration;
}

void Builder::ConfigurationLine(std::string_view word, std::string_view rest) {
  std::vector<Argument> args;
  std::string why;
  if (Args(rest, args) && !options_.configurations->Directive(configurations_.back().block, word, args, why))
    Error(why);
}

void Builder::FinishConfigurations() {
  for (const ConfigurationFileBlock& c : configurations_) {
    Bytes bytes;
    std::string why;
    // A failure is reported at the place stored with the block, not at the current line.
    if (!options_.configurations->Finish(c.block, bytes, why))
      result_.diagnostics.push_back({Severity::Error, c.file, c.line, 1, why});
    Output(c.name, c.file, c.line, bytes, OutputKind::Configuration);
  }
}

}  // namespace qordoc::building
