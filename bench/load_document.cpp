// Loads a document pair from the host and reports time, peak memory and the
// bytes the store holds. With --generate it writes a document of N lines
// with a link on every fifth line first.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/FileSystem.h"
#include "platform/HeapBudget.h"
#include "platform/Machine.h"
#include "shell/Document.h"
#include "shell/LinkStore.h"
#include "shell/Loader.h"

namespace {

void Generate(const std::string& dir, long lines) {
  std::FILE* text = std::fopen((dir + "/BENCH.ZXT").c_str(), "wb");
  std::FILE* index = std::fopen((dir + "/BENCH.QDA").c_str(), "wb");
  if (!text || !index) {
    std::perror("generate");
    std::exit(1);
  }
  std::fprintf(index, "%-19s1.10 Benchmark\r\n", "QOR Hypertext");
  for (long i = 0; i < lines; ++i) {
    std::fprintf(text, "Zeile %ld des Dokuments mit etwas Text, damit sie nicht leer ist.\r\n", i);
    std::fputc(0, index);
    std::fputc(0, index);
    if (i % 5 == 0) {
      const char label[] = "Marke";
      const char target[] = "ANDERES.ZXT";
      std::fputc('H', index);
      std::fputc(3, index);
      std::fputc(0, index);
      std::fputc(static_cast<int>(sizeof label - 1), index);
      std::fwrite(label, 1, sizeof label - 1, index);
      std::fputc(static_cast<int>(sizeof target - 1), index);
      std::fwrite(target, 1, sizeof target - 1, index);
      std::fputc(6, index);
      std::fputc(4, index);
    }
    std::fputc('\r', index);
  }
  std::fclose(text);
  std::fclose(index);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && !std::strcmp(argv[1], "--generate")) {
    Generate(argv[2], std::atol(argv[3]));
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: load_document TEXT.ZXT | --generate DIR LINES\n");
    return 2;
  }
  qor::HostFileSystem files;
  qor::InstallMachine(nullptr, &files);
  qor::NewEmptyDocument();
  qor::Loader().textFileName = argv[1];
  qor::Loader().indexFileName = qor::IndexFileNameFor(argv[1]);
  const auto start = std::chrono::steady_clock::now();
  qor::LoadDocument(false);
  const auto end = std::chrono::steady_clock::now();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Counted without making records of the packed links.
  long lines = 0, links = 0;
  for (qor::Line* l = qor::TheDocument().firstLine; l; l = l->next) {
    ++lines;
    links += static_cast<long>(qor::LinkCountOf(*l));
  }
  std::printf("lines %ld links %ld ms %.1f peak_kib %ld records_kib %zu\n", lines, links,
              std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss,
              qor::HeapInUse() / 1024);
  return 0;
}
