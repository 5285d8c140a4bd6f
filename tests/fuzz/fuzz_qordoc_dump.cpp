// Fuzzes qordoc's readers on arbitrary bytes: dump must not crash, and
// building its dump must give the same bytes back; the GIF inspection and
// the check must not crash either.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "DocumentCheck.h"
#include "GifInspection.h"
#include "SourceDump.h"
#include "authoring/SourceBuild.h"

namespace {

using namespace std::string_literals;

void ExpectSame(const qordoc::BuildResult& built, const std::string& name, const qordoc::Bytes& bytes) {
  const qordoc::Bytes* again = built.Find(name);
  if (!built.Ok() || !again || *again != bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const qordoc::Bytes input(reinterpret_cast<const char*>(data) + 3, size - 3);
  const size_t split = (static_cast<size_t>(data[1]) | static_cast<size_t>(data[2]) << 8) % (input.size() + 1);
  const qordoc::Bytes first = input.substr(0, split), second = input.substr(split);
  switch (data[0] % 4) {
    case 0: {  // a text with its index
      const auto built = qordoc::BuildFromSource(qordoc::DumpHypertext("T.ZXT", first, &second), "f.qds");
      ExpectSame(built, "T.QDA", second);
      ExpectSame(built, "T.ZXT", first);
      break;
    }
    case 1:  // a text without index
      ExpectSame(qordoc::BuildFromSource(qordoc::DumpHypertext("T.ZXT", input, nullptr), "f.qds"), "T.ZXT", input);
      break;
    case 2:  // a hot-area file
      ExpectSame(qordoc::BuildFromSource(qordoc::DumpHotAreas("B.GIF", input), "f.qds"), "B.QDA", input);
      break;
    default: {  // a picture with hot areas, reached through the check
      qordoc::DocumentFiles files;
      files.Add("A.ZXT", "[b](B.GIF)\r\n");
      files.Add("A.QDA",
                "QORDOC Hypertext   1.20\r\n\0\0H\x01\0\0\x05"
                "B.GIF\0\x02\r"s);
      files.Add("B.GIF", first);
      files.Add("B.QDA", second);
      qordoc::CheckDocument(files, "A.ZXT");
      qordoc::InspectGif(input);
      break;
    }
  }
  return 0;
}
