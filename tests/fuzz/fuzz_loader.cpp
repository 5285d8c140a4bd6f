// Any bytes as text file and link index file must load without a crash,
// a hang or a write outside a record. The input is split at its first
// 0xFF 0x00 0xFF marker into the two files.
#include <cstddef>
#include <cstdint>
#include <string>

#include "document/Document.h"
#include "document/Loader.h"
#include "platform/FileSystem.h"
#include "platform/Machine.h"
#include "shell/DocumentLoading.h"
#include "support/MemoryFileSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  const size_t split = all.find("\xFF\x00\xFF", 0, 3);
  const std::string text = split == std::string::npos ? all : all.substr(0, split);
  const std::string index = split == std::string::npos ? std::string() : all.substr(split + 3);

  qor::MemoryFileSystem files;
  files.AddFile("/F.ZXT", text);
  if (split != std::string::npos) files.AddFile("/F.QDA", index);
  qor::InstallMachine(nullptr, &files);
  qor::ResetDocument();
  qor::NewEmptyDocument();
  qor::SetTextFile("F.ZXT");
  qor::LoadDocument(qor::PageRedraw::kByCaller);
  // Walk every record so that a broken chain shows up under the sanitizers.
  size_t cells = 0;
  for (qor::Line* l = qor::TheDocument().firstLine; l; l = l->next) {
    for (qor::Link* k = l->links; k; k = k->next) cells += k->extent;
    cells += static_cast<unsigned char>(l->text[qor::kLineCells - 1]);
  }
  if (cells == SIZE_MAX) return 1;
  qor::ResetDocument();
  qor::InstallMachine(nullptr, nullptr);
  return 0;
}
