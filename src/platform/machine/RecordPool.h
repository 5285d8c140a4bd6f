#pragma once
// Fixed-size records carved from large chunks: a document of a million
// lines costs a handful of mappings instead of a million heap blocks, and
// freeing the last record gives all of its memory back.
#include <cstddef>
#include <vector>

namespace qor {

class RecordPool {
 public:
  explicit RecordPool(size_t recordSize);
  ~RecordPool();
  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;

  void* Allocate();  // uninitialised; never null (ends the program when memory is gone)
  void Free(void* record);

 private:
  struct FreeRecord {
    FreeRecord* next;
  };
  void AddChunk();
  void ReleaseAll();
  size_t recordSize_;
  std::vector<void*> chunks_;
  FreeRecord* freeList_ = nullptr;
  char* carve_ = nullptr;  // unused tail of the newest chunk
  char* carveEnd_ = nullptr;
  size_t live_ = 0;
};

}  // namespace qor
