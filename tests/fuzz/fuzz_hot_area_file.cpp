// Any bytes as the hot-area file beside a picture: the rejection test and
// the reader must neither crash nor leave a broken ring, in every mode's
// cell grid. The first byte chooses the mode; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pictures/GraphicsModes.h"
#include "pictures/HotAreaFile.h"
#include "platform/Machine.h"
#include "platform/machine/HeapBudget.h"
#include "support/MemoryFileSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const uint16_t kModes[] = {14, 16, 18, 19};
  const std::vector<uint8_t> file(data + 1, data + size);
  qor::MemoryFileSystem files;
  files.AddFile("/B.QDA", file);
  qor::InstallMachine(nullptr, &files);
  qor::ResetHeapBudget();
  qor::SetModeGeometry(kModes[data[0] % 4]);

  const bool rejected = qor::HotAreaFileRejected("B.QDA");
  const bool magic = file.size() >= 2 && file[0] == 'M' && file[1] == 0x01;
  if (rejected == magic) std::abort();

  qor::HotAreaColours colours;
  qor::HotArea* ring = qor::ReadHotAreaFile("B.QDA", colours);
  if (!ring) std::abort();  // the file exists and can be opened
  // Both directions of the ring must come back to the head, and every
  // string field must be readable to its end.
  size_t forward = 0, backward = 0, cells = 0;
  for (qor::HotArea* a = ring;;) {
    ++forward;
    cells += strnlen(a->labelName, sizeof a->labelName) + strnlen(a->target, sizeof a->target) +
             strnlen(a->caption, sizeof a->caption) + a->left + a->right;
    if (a->next->previous != a) std::abort();
    a = a->next;
    if (a == ring) break;
  }
  for (qor::HotArea* a = ring;;) {
    ++backward;
    a = a->previous;
    if (a == ring) break;
  }
  if (forward != backward || cells == SIZE_MAX) std::abort();
  qor::FreeHotAreaRing(ring);
  if (ring) std::abort();
  qor::ResetGraphicsModes();
  qor::InstallMachine(nullptr, nullptr);
  return 0;
}
