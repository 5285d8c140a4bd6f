// The colour file QOR.COL and the settings file QOR.SET as readable source:
// named colour entries and named settings. Any other bytes (a damaged or
// short file) are written as one @raw string, so that building a dump
// gives the same bytes again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "authoring/ConfigurationFormat.h"
#include "authoring/HypertextFiles.h"
#include "authoring/SourceSyntax.h"

namespace qordoc {

// QOR.COL or QOR.SET by its file name (any case, any directory), or false.
bool ConfigurationKindOf(const std::string& fileName, ConfigurationKind& kind);

std::string DumpConfigurationFile(ConfigurationKind kind, const std::string& name, const Bytes& file);

ConfigurationBlock NewConfigurationBlock(ConfigurationKind kind);
// One directive of the block; false with why.
bool ConfigurationDirective(ConfigurationBlock& block, std::string_view word, const std::vector<Argument>& args,
                            std::string& why);
// The file's bytes; false with why when a colour entry is missing.
bool FinishConfiguration(const ConfigurationBlock& block, Bytes& out, std::string& why);

// The layout above, for the builder.
const ConfigurationFormat& TheConfigurationFormat();

}  // namespace qordoc
