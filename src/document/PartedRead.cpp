#include "document/PartedRead.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "document/Document.h"
#include "document/HypertextFormat.h"
#include "document/LineEnds.h"
#include "document/LineStore.h"
#include "document/LinkStore.h"
#include "platform/machine/QuietThread.h"
#include "platform/machine/ReadAheadFile.h"

namespace qor {

using namespace line_store;

namespace {

uint64_t linesReadInParts = 0;

// A thread reads its part through pieces of a megabyte (the kernel's copy
// costs little beside the scan then).
constexpr size_t kPieceBytes = size_t{1} << 20;
// A link record after its marker, and the byte after it.
constexpr size_t kRecordMax = 2 + 1 + 255 + 1 + 255 + 2 + 1;
// The last bytes of both files stay the caller's: there the files end,
// which the caller's rules handle.
constexpr uint64_t kLeftAtTheEnd = uint64_t{64} << 10;
// Parts of at least this many bytes; no more threads than this.
constexpr uint64_t kPartBytes = uint64_t{2} << 20;
constexpr unsigned kMostThreads = 8;
// How many of a part's first lines (or groups) the part before it may meet
// it at, and how far apart the places are that the writing starts from.
constexpr size_t kMeetings = 64;
constexpr uint64_t kPlaceEvery = 4096;
// How far past a part's nominal start its first line is looked for.
constexpr size_t kGuessWindow = size_t{64} << 10;
// End marks a part may note before the parts are given up.
constexpr size_t kMostMarks = 16;

// What a thread reads through: opened before the threads start and kept
// for both rounds, so that the threads take no memory from the kernel
// beside one another (each mapping and unmapping stops them all).
constexpr size_t kIndexPieceBytes = kPieceBytes / 4;
struct ThreadReaders {
  ReadAheadFile text, index;
  explicit ThreadReaders(const PartedRead& read) {
    text.OpenAt(*read.text, kPieceBytes);
    if (read.index) index.OpenAt(*read.index, kIndexPieceBytes);
  }
};

// One text line at the stream, of the indexed or the plain form; false
// when the file ends within it.
bool NextTextLine(ReadAheadFile& s, bool plain, size_t& cells, size_t& take, bool& endMark) {
  if (s.Want(kTextLineMax) < kTextLineMax) return false;
  endMark =
      plain ? !CutPlainLine(s.Data(), kTextLineMax, cells, take) : !CutIndexedLine(s.Data(), kTextLineMax, cells, take);
  // What follows an end of text counts for nothing but where the parts
  // meet; past it the counting goes on a byte at least.
  if (take == 0) take = 1;
  return true;
}

struct Group {
  uint16_t flags = 0;
  uint32_t links = 0;
  uint64_t runAt = 0;  // where the first record lies, after its marker
  uint8_t end = 0;     // the byte after the records
};

// A link record after its marker, from kRecordMax bytes at p.
struct Record {
  uint16_t flags;
  const uint8_t* label;
  size_t labelLength;
  const uint8_t* target;
  size_t targetLength;
  uint8_t column, extent;
  size_t bytes;  // up to the byte after it
};

Record RecordAt(const uint8_t* p) {
  Record r{};
  r.flags = static_cast<uint16_t>(p[0] | p[1] << 8);
  r.labelLength = p[2];
  r.label = p + 3;
  r.targetLength = p[3 + r.labelLength];
  r.target = p + 4 + r.labelLength;
  const size_t at = 4 + r.labelLength + r.targetLength;
  r.column = p[at];
  r.extent = p[at + 1];
  r.bytes = at + 2;
  return r;
}

// One index group at the stream, as the loader reads it: the line flags, a
// record after each marker, and the byte that is none. visit(column, extent)
// is called for each record. False when the file ends within it.
template <typename Visit>
bool NextGroup(ReadAheadFile& s, Group& g, Visit visit) {
  if (s.Want(3) < 3) return false;
  const uint8_t* p = s.Data();
  g.flags = static_cast<uint16_t>(p[0] | p[1] << 8);
  g.links = 0;
  uint8_t byte = p[2];
  s.Take(3);
  while (byte == kLinkMarker) {
    if (s.Want(kRecordMax) < kRecordMax) return false;
    p = s.Data();
    if (g.links++ == 0) g.runAt = s.Position();
    const Record r = RecordAt(p);
    visit(r.column, r.extent);
    byte = p[r.bytes];
    s.Take(r.bytes + 1);
  }
  g.end = byte;
  return true;
}

void NoRecords(uint8_t, uint8_t) {}

// A part of one of the files, counted on its own thread.
struct Part {
  uint64_t from = 0;             // its first line (or group) as guessed; the first part's is known
  uint64_t until = 0;            // its own lines begin before this (the next part's from, or the end)
  std::vector<uint64_t> starts;  // the first kMeetings lines' starts from `from`
  const Part* next = nullptr;
  // Counted: the lines from `from` on, as far as where the next part's
  // lines begin (through them, where this part met them later); which of
  // the next part's starts that was; places every kPlaceEvery lines; the
  // lines an end mark ends; the links (an upper bound of the true ones).
  uint64_t lines = 0;
  size_t met = 0;
  std::vector<std::pair<uint64_t, uint64_t>> places;
  std::vector<uint64_t> marks;
  uint64_t links = 0;
  bool failed = false;
};

// A text line or an index group, one at a time, and where the first one
// after a position most likely begins.
bool GuessTextStart(PositionalFile* file, uint64_t at, bool plain, uint64_t& start);
bool GuessGroupStart(PositionalFile* file, uint64_t at, uint64_t& start);
template <bool kPlain>
struct TextUnit {
  size_t cells = 0, take = 0;
  bool Next(ReadAheadFile& s, bool& endMark, uint64_t&) {
    if (!NextTextLine(s, kPlain, cells, take, endMark)) return false;
    s.Take(take);
    return true;
  }
  static bool Guess(PositionalFile* file, uint64_t at, uint64_t& start) {
    return GuessTextStart(file, at, kPlain, start);
  }
};
struct GroupUnit {
  Group group;
  static bool Guess(PositionalFile* file, uint64_t at, uint64_t& start) { return GuessGroupStart(file, at, start); }
  bool Next(ReadAheadFile& s, bool& endMark, uint64_t& links) {
    if (!NextGroup(s, group, NoRecords)) return false;
    endMark = group.end == kEndOfText;
    links += group.links;
    return true;
  }
};

template <typename Unit>
void CountFrom(Part& part, ReadAheadFile& s) {
  s.ReadFrom(part.from);
  Unit unit;
  uint64_t local = 0;
  const auto step = [&]() {
    bool endMark = false;
    if (!unit.Next(s, endMark, part.links)) return false;
    if (endMark) {
      if (part.marks.size() == kMostMarks) return false;
      part.marks.push_back(local);
    }
    if (++local % kPlaceEvery == 0) part.places.emplace_back(local, s.Position());
    return true;
  };
  part.places.emplace_back(0, part.from);
  while (s.Position() < part.until)
    if (!step()) {
      part.failed = true;
      return;
    }
  if (part.next) {
    // On into the next part until this part's lines meet one of its first.
    const std::vector<uint64_t>& starts = part.next->starts;
    for (size_t j = 0;;) {
      const uint64_t at = s.Position();
      while (j < starts.size() && starts[j] < at) ++j;
      if (j == starts.size()) {
        part.failed = true;
        return;
      }
      if (starts[j] == at) {
        part.met = j;
        break;
      }
      if (!step()) {
        part.failed = true;
        return;
      }
    }
  }
  part.lines = local;
}

// The thread's reader works as a local of the scan, whose place the compiler
// then keeps in registers; through a reference the scan's stores made it
// read the place again (10 M lines: 62 ms so, 51-57 as locals).
template <typename Unit>
void CountPart(Part& part, ReadAheadFile& reader) {
  ReadAheadFile s = std::move(reader);
  CountFrom<Unit>(part, s);
  reader = std::move(s);
}

// The starts of the first kMeetings units from a position.
template <typename Unit>
bool FirstStarts(PositionalFile* file, Part& part) {
  ReadAheadFile s;
  s.OpenAt(*file, kMeetings * kRecordMax);
  s.ReadFrom(part.from);
  Unit unit;
  uint64_t links = 0;
  for (size_t i = 0; i < kMeetings; ++i) {
    part.starts.push_back(s.Position());
    bool endMark = false;
    if (!unit.Next(s, endMark, links)) return false;
  }
  return true;
}

// A line of an indexed text begins two bytes after a CR, most likely. In a
// plain text every CR ends a line, with the LF after it.
bool GuessTextStart(PositionalFile* file, uint64_t at, bool plain, uint64_t& start) {
  std::vector<uint8_t> bytes(kGuessWindow);
  const size_t got = file->ReadAt(at, bytes.data(), bytes.size());
  const auto* cr = static_cast<const uint8_t*>(std::memchr(bytes.data(), kCR, got));
  if (!cr || static_cast<size_t>(cr - bytes.data()) + 2 > got) return false;
  const size_t after = plain && cr[1] != kLF ? 1 : 2;
  start = at + static_cast<uint64_t>(cr - bytes.data()) + after;
  return true;
}

// An index group begins after a group end that writers put, most likely
// where the groups read from there end the same way for a while.
bool GuessGroupStart(PositionalFile* file, uint64_t at, uint64_t& start) {
  std::vector<uint8_t> bytes(kGuessWindow);
  const size_t got = file->ReadAt(at, bytes.data(), bytes.size());
  uint64_t first = UINT64_MAX;
  ReadAheadFile s;
  s.OpenAt(*file, 8 * kRecordMax);
  for (size_t i = 0; i + 1 < got; ++i) {
    if (bytes[i] != kGroupEnd) continue;
    const uint64_t candidate = at + i + 1;
    if (first == UINT64_MAX) first = candidate;
    s.ReadFrom(candidate);
    Group g;
    bool alike = true;
    for (int n = 0; n < 8 && alike; ++n) {
      alike = NextGroup(s, g, NoRecords) && g.end == kGroupEnd;
    }
    if (alike) {
      start = candidate;
      return true;
    }
    if (i > 4096) break;
  }
  if (first == UINT64_MAX) return false;
  start = first;
  return true;
}

// The parts of one file from `from` to `end`, counted; the global places
// (line, position) and the lines before the first end mark. False where
// the parts cannot be put together.
struct Counted {
  std::vector<std::pair<uint64_t, uint64_t>> places;
  uint64_t lines = 0;
  uint64_t links = 0;
};

bool JoinParts(const std::vector<Part>& parts, Counted& counted) {
  uint64_t base = 0, lines = UINT64_MAX;
  for (size_t k = 0; k < parts.size(); ++k) {
    const Part& part = parts[k];
    if (part.failed) return false;
    const uint64_t skipped = k == 0 ? 0 : parts[k - 1].met;
    if (part.lines < skipped) return false;
    for (const auto& [local, position] : part.places)
      if (local >= skipped) counted.places.emplace_back(base + local - skipped, position);
    if (skipped) counted.places.emplace_back(base, part.starts[skipped]);
    for (const uint64_t mark : part.marks)
      if (mark >= skipped && base + mark - skipped < lines) lines = base + mark - skipped;
    counted.links += part.links;
    base += part.lines - skipped;
  }
  std::sort(counted.places.begin(), counted.places.end());
  counted.lines = std::min(base, lines);
  return true;
}

// Two rounds of work on the same threads, this one among them: first(slot)
// on each; then middle() here alone, which says whether second(slot)
// follows on each.
template <typename First, typename Middle, typename Second>
void TwoRounds(unsigned threads, First first, Middle middle, Second second) {
  std::barrier<> round(threads);
  bool goOn = false;
  const auto work = [&](unsigned slot) {
    first(slot);
    round.arrive_and_wait();
    round.arrive_and_wait();
    if (goOn) second(slot);
  };
  std::vector<std::thread> others;
  for (unsigned slot = 1; slot < threads; ++slot) others.push_back(StartQuietThread([&work, slot] { work(slot); }));
  first(0);
  round.arrive_and_wait();
  goOn = middle();
  round.arrive_and_wait();
  if (goOn) second(0);
  for (std::thread& t : others) t.join();
}

template <typename Unit>
bool PlanParts(PositionalFile* file, uint64_t from, uint64_t end, unsigned count, std::vector<Part>& parts) {
  parts.assign(count, Part{});
  for (unsigned k = 0; k < count; ++k) {
    Part& part = parts[k];
    if (k == 0) {
      part.from = from;
    } else {
      const uint64_t nominal = from + (end - from) / count * k;
      if (!Unit::Guess(file, nominal, part.from) || part.from <= parts[k - 1].from || part.from >= end) return false;
      if (!FirstStarts<Unit>(file, part)) return false;
    }
  }
  for (unsigned k = 0; k < count; ++k) {
    parts[k].until = k + 1 < count ? parts[k + 1].from : end;
    parts[k].next = k + 1 < count ? &parts[k + 1] : nullptr;
  }
  return true;
}

// How many lines (or groups) bytes hold, going by the parts' first ones.
uint64_t LikelyUnits(const std::vector<Part>& parts, uint64_t bytes) {
  uint64_t spanned = 0, units = 0;
  for (const Part& part : parts)
    if (part.starts.size() > 1) {
      spanned += part.starts.back() - part.starts.front();
      units += part.starts.size() - 1;
    }
  return spanned ? bytes / (spanned / units + 1) : UINT64_MAX;
}

void FaultIn(char* chunk) {
  volatile char* p = chunk;
  for (size_t i = 0; i < kChunkBytes; i += 4096) p[i] = 0;
}

// The place to start writing line `line` from: the nearest counted one at
// or before it.
std::pair<uint64_t, uint64_t> PlaceBefore(const Counted& counted, uint64_t line) {
  auto it =
      std::upper_bound(counted.places.begin(), counted.places.end(), std::pair<uint64_t, uint64_t>(line, UINT64_MAX));
  return *(it - 1);
}

// A line whose links need the loader's thread: packed, or cells of its own
// for the underscores its links cover.
struct Exception {
  Line* line;
  uint64_t runAt;
  uint32_t links;
  uint64_t cellsAt;
  unsigned cells;
  bool pack;
  bool own;
};

struct Range {
  uint64_t first = 0, end = 0;
  // Written: breaks per chunk, links, the lines handed back.
  std::vector<uint32_t> breaks;
  std::vector<Exception> exceptions;
  uint64_t links = 0;
  uint64_t textAfter = 0, indexAfter = 0;
  bool textShort = false;
  bool indexShort = false;
  bool anyInFile = false;
};

void WriteRange(Range& range, const PartedRead& read, const Counted& text, const Counted& index,
                const std::vector<char*>& chunks, uint64_t slot0, ThreadReaders& readers) {
  const bool plain = !read.index;
  auto [textLine, textAt] = PlaceBefore(text, range.first);
  auto [groupLine, indexAt] = plain ? std::pair<uint64_t, uint64_t>(range.first, 0) : PlaceBefore(index, range.first);
  // As locals, as in CountPart.
  ReadAheadFile ts = std::move(readers.text);
  ReadAheadFile is = std::move(readers.index);
  ts.ReadFrom(textAt);
  if (!plain) is.ReadFrom(indexAt);
  size_t cells = 0, take = 0;
  bool mark = false;
  // Where a file has become shorter than it was counted, the lines from
  // there on are left empty.
  for (; textLine < range.first && !range.textShort; ++textLine) {
    range.textShort = !NextTextLine(ts, plain, cells, take, mark);
    if (!range.textShort) ts.Take(take);
  }
  Group g;
  for (; groupLine < range.first && !range.indexShort; ++groupLine) range.indexShort = !NextGroup(is, g, NoRecords);
  for (uint64_t r = range.first; r < range.end; ++r) {
    const uint64_t slot = slot0 + r;
    Line* line = new (EntryIn(chunks[slot / kChunkLines], static_cast<uint32_t>(slot % kChunkLines))) Line();
    const uint8_t* p = nullptr;
    const uint64_t cellsAt = ts.Position();
    cells = 0;
    if (!range.textShort && NextTextLine(ts, plain, cells, take, mark))
      p = ts.Data();
    else
      range.textShort = true;
    if (p && cells) PlaceCells(*line, cellsAt, static_cast<unsigned>(cells));
    if (plain) {
      if (p) ts.Take(take);
      continue;
    }
    bool underscore = false;
    const bool whole = !range.indexShort && NextGroup(is, g, [&](uint8_t column, uint8_t extent) {
      for (unsigned c = column; c < LinkCellsEnd(column, extent, static_cast<unsigned>(cells)); ++c)
        underscore = underscore || p[c] == '_';
    });
    if (p) ts.Take(take);
    if (!whole) {
      range.indexShort = true;
      continue;
    }
    if (g.flags & kLineSectionBreak) {
      line->breakBit = true;
      ++range.breaks[slot / kChunkLines];
    }
    line->highlighted = g.flags & kLineHighlighted;
    if (g.links == 0) continue;
    range.links += g.links;
    const uint32_t ref = RunInFileRef(g.runAt, g.links);
    if (ref) {
      line->SetLinkRef(ref);
      range.anyInFile = true;
    }
    if (!ref || underscore)
      range.exceptions.push_back({line, g.runAt, g.links, cellsAt, static_cast<unsigned>(cells), !ref, underscore});
  }
  range.textAfter = ts.Position();
  range.indexAfter = plain ? 0 : is.Position();
  readers.text = std::move(ts);
  readers.index = std::move(is);
}

// The links of an excepted line, read again from the index file.
void FinishException(const Exception& e, PositionalFile* index) {
  uint8_t record[kRecordMax + 1];
  uint8_t cells[kLineCells] = {};
  if (e.own) ReadTextFile(e.cellsAt, cells, e.cells);
  bool owned = false;
  uint64_t at = e.runAt;
  for (uint32_t n = 0; n < e.links; ++n) {
    std::memset(record, 0, sizeof record);
    index->ReadAt(at, record, kRecordMax);
    const Record r = RecordAt(record);
    if (e.pack) AddPackedLink(r.flags, r.label, r.labelLength, r.target, r.targetLength, r.column, r.extent);
    at += r.bytes + 1;  // and the next one's marker
    if (!e.own) continue;
    for (unsigned c = r.column; c < LinkCellsEnd(r.column, r.extent, e.cells); ++c)
      if (cells[c] == '_') {
        if (!owned) {
          OwnCellsFrom(*e.line, cells, e.cells);
          owned = true;
        }
        OwnCells(*e.line)[c] = ' ';
      }
  }
  if (e.pack) e.line->SetLinkRef(FinishLinkRun(e.runAt, true));
}

}  // namespace

uint64_t LinesReadInParts() { return linesReadInParts; }

PartedOutcome ReadInParts(const PartedRead& read) {
  linesReadInParts = 0;
  PartedOutcome out;
  const bool plain = !read.index;
  if (!read.text || read.textSize >= kCellsAtLimit || read.textSize < read.textAt + kPartedReadFrom + kLeftAtTheEnd ||
      (!plain && read.indexSize < read.indexAt + kLeftAtTheEnd))
    return out;
  Chunk* first = ends.last;
  if (!first || !first->open) return out;
  const uint64_t textEnd = read.textSize - kLeftAtTheEnd;
  const uint64_t indexEnd = plain ? 0 : read.indexSize - kLeftAtTheEnd;
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  const unsigned threads =
      std::min({kMostThreads, hardware, static_cast<unsigned>((textEnd - read.textAt) / kPartBytes)});
  const unsigned indexParts =
      plain ? 0 : static_cast<unsigned>(std::clamp<uint64_t>((indexEnd - read.indexAt) / kPartBytes, 1, threads));
  if (threads < 2) return out;

  // The parts' first lines, guessed and counted a few on this thread; then
  // every part counted on the threads, and the lines written.
  std::vector<Part> textParts, groupParts;
  if (!(plain ? PlanParts<TextUnit<true>>(read.text, read.textAt, textEnd, threads, textParts)
              : PlanParts<TextUnit<false>>(read.text, read.textAt, textEnd, threads, textParts) &&
                    PlanParts<GroupUnit>(read.index, read.indexAt, indexEnd, indexParts, groupParts)))
    return out;
  // How many lines the parts' first lines make likely.
  const uint64_t likely =
      plain ? LikelyUnits(textParts, textEnd - read.textAt)
            : std::min(LikelyUnits(textParts, textEnd - read.textAt), LikelyUnits(groupParts, indexEnd - read.indexAt));
  // Whatever the threads need is taken from the kernel before they start
  // and given back after they end: a mapping changed beside running
  // threads stops them all (on a virtual machine, for a long while). So
  // the entries get chunks for three times the likely lines (more are read
  // alone), as far as the index could describe (three bytes a group at the
  // least). Where the budget would not hold the likely lines' records, or
  // the memory taken here, the loader stops on it alone, as ever.
  const uint64_t mostLines = std::min<uint64_t>(
      likely * 3 + (uint64_t{1} << 16), plain ? textEnd - read.textAt + 1 : (read.indexSize - read.indexAt) / 3 + 1);
  const uint64_t taken = threads * uint64_t{kPieceBytes + kIndexPieceBytes + 2 * ReadAheadFile::kSlack} +
                         (mostLines / kChunkLines + 1) * uint64_t{kChunkBytes};
  if (likely > read.room / kLineRecordBytes || taken > read.room / 2) return out;
  std::vector<ThreadReaders> readers;
  readers.reserve(threads);
  for (unsigned t = 0; t < threads; ++t) readers.emplace_back(read);
  const uint64_t slot0 = first->count;
  std::vector<char*> chunks{reinterpret_cast<char*>(first)};
  while (chunks.size() * uint64_t{kChunkLines} < slot0 + mostLines) chunks.push_back(MapChunk());
  for (std::vector<Part>* parts : {&textParts, &groupParts})
    for (Part& part : *parts) part.marks.reserve(kMostMarks);
  for (Part& part : textParts) part.places.reserve(static_cast<size_t>(mostLines / kPlaceEvery / threads * 2 + 4));
  for (Part& part : groupParts) part.places.reserve(static_cast<size_t>(mostLines / kPlaceEvery / indexParts * 2 + 4));
  std::vector<Range> ranges(size_t{threads} * 2);
  for (Range& range : ranges) {
    range.breaks.assign(chunks.size(), 0);
    range.exceptions.reserve(256);
  }
  std::atomic<unsigned> nextTask{0}, nextRange{0};
  // The chunks the lines will most likely fill are faulted in while the
  // parts are counted (the kernel zeroes fresh memory slowly here, and one
  // thread's fault stops the others that write into the same chunk).
  const unsigned faults =
      static_cast<unsigned>(std::min<uint64_t>((slot0 + likely / 16 * 15) / kChunkLines, chunks.size() - 1));
  const unsigned tasks = threads + indexParts + faults;
  Counted text, index;
  uint64_t lines = 0;
  bool written = false;
  TwoRounds(
      threads,
      [&](unsigned slot) {
        for (unsigned t; (t = nextTask.fetch_add(1)) < tasks;) {
          if (t < threads && plain)
            CountPart<TextUnit<true>>(textParts[t], readers[slot].text);
          else if (t < threads)
            CountPart<TextUnit<false>>(textParts[t], readers[slot].text);
          else if (t < threads + indexParts)
            CountPart<GroupUnit>(groupParts[t - threads], readers[slot].index);
          else
            FaultIn(chunks[1 + t - threads - indexParts]);
        }
      },
      [&] {
        if (!JoinParts(textParts, text) || (!plain && !JoinParts(groupParts, index))) return false;
        lines = plain ? text.lines : std::min(text.lines, index.lines);
        // The budget must hold every record, so that the load stops where
        // it would have read alone: else the caller reads on alone.
        const uint64_t most = lines * kLineRecordBytes + index.links * kLinkRecordBytes;
        if (lines < kPlaceEvery || most > read.room || lines > mostLines) return false;
        for (size_t k = 0; k < ranges.size(); ++k) {
          ranges[k].first = lines * k / ranges.size();
          ranges[k].end = lines * (k + 1) / ranges.size();
        }
        written = true;
        return true;
      },
      [&](unsigned slot) {
        for (unsigned t; (t = nextRange.fetch_add(1)) < ranges.size();)
          WriteRange(ranges[t], read, text, index, chunks, slot0, readers[slot]);
      });
  // The entries are the open one first, then as many chunks as the lines fill.
  const size_t used = written ? static_cast<size_t>((slot0 + lines + kChunkLines - 1) / kChunkLines) : 1;
  while (chunks.size() > used) {
    UnmapChunk(chunks.back());
    chunks.pop_back();
  }
  if (!written) return out;

  // The chain takes the lines; what only this thread may do follows.
  for (size_t c = 0; c < chunks.size(); ++c) {
    Chunk* chunk = c == 0 ? first : AppendMappedChunk(chunks[c]);
    chunk->count = static_cast<uint32_t>(std::min<uint64_t>(slot0 + lines - c * uint64_t{kChunkLines}, kChunkLines));
    chunk->open = false;
    for (const Range& range : ranges) chunk->breaks += range.breaks[c];
  }
  uint64_t links = 0;
  bool anyInFile = false;
  for (const Range& range : ranges) {
    links += range.links;
    anyInFile = anyInFile || range.anyInFile;
    out.textShort = out.textShort || range.textShort;
  }
  if (anyInFile) NoteRunsInFile();
  for (const Range& range : ranges)
    for (const Exception& e : range.exceptions) FinishException(e, read.index);
  OpenEntry();
  out.lines = lines;
  out.textAt = ranges.back().textAfter;
  out.indexAt = ranges.back().indexAfter;
  out.counted = static_cast<size_t>(lines * kLineRecordBytes + links * kLinkRecordBytes);
  linesReadInParts = lines;
  return out;
}

}  // namespace qor
