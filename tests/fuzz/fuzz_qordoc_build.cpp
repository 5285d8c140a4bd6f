// Any text as qordoc source: the build must not crash or hang, and every
// text, index and hot-area file it writes must survive a dump and a second
// build byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ConfigurationFiles.h"
#include "SourceDump.h"
#include "authoring/HypertextFiles.h"
#include "authoring/SourceBuild.h"
#include "authoring/SourceSyntax.h"

namespace {

void ExpectSame(const qordoc::BuildResult& built, const std::string& name, const qordoc::Bytes& bytes) {
  const qordoc::Bytes* again = built.Find(name);
  if (!built.Ok() || !again || *again != bytes) std::abort();
}

// The names the block directives of a kind give, as the builder reads them.
std::vector<std::string> BlockNames(std::string_view source, std::string_view kind) {
  std::vector<std::string> names;
  size_t pos = 0;
  while (pos <= source.size()) {
    size_t end = source.find('\n', pos);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] != '@') continue;
    const std::string_view body = line.substr(1);
    const size_t space = body.find_first_of(" \t");
    if (body.substr(0, space) != kind || space == std::string_view::npos) continue;
    std::vector<qordoc::Argument> args;
    std::string why;
    if (!qordoc::SplitArguments(body.substr(space + 1), args, why) || args.empty()) continue;
    // A word with '=' is the name as it stands, a quoted name is decoded.
    const qordoc::Argument& a = args[0];
    qordoc::Bytes name = a.key.empty() ? a.value : a.key + "=" + a.value;
    if (a.quoted && (!a.key.empty() || !qordoc::DecodeSourceText(a.value, name, why))) continue;
    names.push_back(name);
  }
  return names;
}

void CheckText(const qordoc::BuildResult& built, const std::string& name) {
  const qordoc::Bytes* text = built.Find(name);
  if (!text) std::abort();
  const std::string indexName = qordoc::IndexFileNameFor(name);
  const qordoc::Bytes* index = built.Find(indexName);
  const auto again = qordoc::BuildFromSource(qordoc::DumpHypertext(name, *text, index), "g.qds");
  ExpectSame(again, name, *text);
  if (index) ExpectSame(again, indexName, *index);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  qordoc::BuildOptions options;
  options.configurations = &qordoc::TheConfigurationFormat();
  const qordoc::BuildResult built = qordoc::BuildFromSources({{"f.qds", std::string(source)}}, options);
  if (!built.Ok()) return 0;
  // Lines before the first block make the text of the source's stem.
  if (built.Find("f.ZXT")) CheckText(built, "f.ZXT");
  for (const std::string& name : BlockNames(source, "text"))
    if (name != "f.ZXT") CheckText(built, name);
  for (const std::string& picture : BlockNames(source, "hotareas")) {
    const std::string name = qordoc::IndexFileNameFor(picture);
    const qordoc::Bytes* areas = built.Find(name);
    if (!areas) std::abort();
    ExpectSame(qordoc::BuildFromSource(qordoc::DumpHotAreas(picture, *areas), "g.qds"), name, *areas);
  }
  return 0;
}
