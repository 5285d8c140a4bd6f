// Loads a document pair from the host and reports time, peak memory and the
// bytes the records count against the heap. --generate DIR N writes a
// document of N lines with a link on every fifth (BENCH.ZXT); --long-line
// DIR N writes one line with N links in scattered columns (LONG.ZXT).
// --search WORD TEXT.ZXT loads the text, then times the search for WORD from
// the first line, case kept and case ignored, beside the line-by-line rule
// the search used before (std::search with a case-folding comparison).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/UpperCase.h"
#include "document/Document.h"
#include "document/LineStore.h"
#include "document/LinkStore.h"
#include "document/Loader.h"
#include "document/TextFinder.h"
#include "platform/FileSystem.h"
#include "platform/Machine.h"
#include "platform/host/HostFileSystem.h"
#include "platform/machine/HeapBudget.h"
#include "shell/DocumentLoading.h"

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
    if (i == 2) {
      // The anchor a link to the first page leads to.
      const char anchor[] = {'H', 0, 0, 6, 'A', 'n', 'f', 'a', 'n', 'g', 0, 0, 5};
      std::fwrite(anchor, 1, sizeof anchor, index);
    }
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

// The smallest link records (no label, no target), their columns from a
// simple generator so that they come in no order.
void GenerateLongLine(const std::string& dir, long links) {
  std::FILE* text = std::fopen((dir + "/LONG.ZXT").c_str(), "wb");
  std::FILE* index = std::fopen((dir + "/LONG.QDA").c_str(), "wb");
  if (!text || !index) {
    std::perror("generate");
    std::exit(1);
  }
  std::fprintf(text, "Eine Zeile mit sehr vielen Verweisen.\r\n");
  std::fprintf(index, "%-19s1.10 Benchmark\r\n", "QOR Hypertext");
  std::fputc(0, index);
  std::fputc(0, index);
  unsigned state = 12345;
  for (long i = 0; i < links; ++i) {
    state = state * 1103515245u + 12345u;
    const char record[] = {'H', 1, 0, 0, 0, static_cast<char>((state >> 16) % 80), 0};
    std::fwrite(record, 1, sizeof record, index);
  }
  std::fputc('\r', index);
  std::fclose(text);
  std::fclose(index);
}

// The resident anonymous memory (RssAnon) in KiB: what the process holds
// apart from files it maps and the page cache.
long AnonymousKib() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long kib = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "RssAnon: %ld", &kib) == 1) break;
  std::fclose(f);
  return kib;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The rule of the search before: each line's cells up to the first NUL,
// std::search with the case folded per comparison.
qor::Line* LineByLine(qor::Line* line, const std::string& pattern, bool ignoreCase) {
  for (; line && !line->sectionBreak; line = line->next) {
    std::string_view text = qor::StoredCells(*line);
    text = text.substr(0, text.find('\0'));
    const auto same = [ignoreCase](char cell, char wanted) {
      return (ignoreCase ? static_cast<char>(qor::UpperCase(static_cast<uint8_t>(cell))) : cell) == wanted;
    };
    if (std::search(text.begin(), text.end(), pattern.begin(), pattern.end(), same) != text.end()) return line;
  }
  return nullptr;
}

int Search(const std::string& word, const char* text) {
  qor::HostFileSystem files;
  qor::InstallMachine(nullptr, &files);
  qor::NewEmptyDocument();
  qor::SetTextFile(text);
  qor::LoadDocument(qor::PageRedraw::kByCaller);
  std::string folded = word;
  for (char& c : folded) c = static_cast<char>(qor::UpperCase(static_cast<uint8_t>(c)));
  qor::Line* first = qor::TheDocument().firstLine;
  std::vector<double> kept, ignored, before;
  const void* hits[3] = {};
  for (int round = 0; round < 7; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    hits[0] = qor::FindText(first, word, false).line;
    const auto t1 = std::chrono::steady_clock::now();
    hits[1] = qor::FindText(first, folded, true).line;
    const auto t2 = std::chrono::steady_clock::now();
    hits[2] = LineByLine(first, folded, true);
    const auto t3 = std::chrono::steady_clock::now();
    kept.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    ignored.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    before.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
  }
  if (!hits[0] || hits[0] != hits[1] || hits[1] != hits[2]) {
    std::fprintf(stderr, "search: the word was not found alike\n");
    return 1;
  }
  std::printf("search_ms %.2f search_ignoring_case_ms %.2f line_by_line_ms %.2f\n", Median(kept), Median(ignored),
              Median(before));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && !std::strcmp(argv[1], "--generate")) {
    Generate(argv[2], std::atol(argv[3]));
    return 0;
  }
  if (argc >= 4 && !std::strcmp(argv[1], "--long-line")) {
    GenerateLongLine(argv[2], std::atol(argv[3]));
    return 0;
  }
  if (argc == 4 && !std::strcmp(argv[1], "--search")) return Search(argv[2], argv[3]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: load_document TEXT.ZXT | --generate DIR LINES | --long-line DIR LINKS\n");
    return 2;
  }
  qor::HostFileSystem files;
  qor::InstallMachine(nullptr, &files);
  qor::NewEmptyDocument();
  qor::SetTextFile(argv[1]);
  const auto start = std::chrono::steady_clock::now();
  qor::LoadDocument(qor::PageRedraw::kByCaller);
  const auto end = std::chrono::steady_clock::now();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Counted without making records of the packed links.
  long lines = 0, links = 0;
  for (qor::Line* l = qor::TheDocument().firstLine; l; l = l->next) {
    ++lines;
    links += static_cast<long>(qor::LinkCountOf(*l));
  }
  // The records of the first page's links, as the page viewer makes them.
  const auto pageStart = std::chrono::steady_clock::now();
  qor::Line* l = qor::TheDocument().firstLine;
  for (int row = 0; row < 20 && l; ++row, l = l->next) static_cast<void>(static_cast<qor::Link*>(l->links));
  const auto pageEnd = std::chrono::steady_clock::now();
  std::printf("lines %ld links %ld ms %.1f peak_kib %ld records_kib %zu page_links_ms %.1f anon_kib %ld\n", lines,
              links, std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss,
              qor::HeapInUse() / 1024, std::chrono::duration<double, std::milli>(pageEnd - pageStart).count(),
              AnonymousKib());
  return 0;
}
