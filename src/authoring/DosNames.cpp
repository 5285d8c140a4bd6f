/*
 * Makes short DOS names from long file names. LongStem reduces a path to an upper-case stem,
 * Candidates proposes shortened forms of it, and DosNames::Give returns the first form not yet
 * taken, or else a numbered ~N form. The names depend on the order of the calls, so the same files
 * must be given in the same order to get the same names.
 */
#include "authoring/DosNames.h"

#include <vector>

#include "base/Cp437.h"

namespace qordoc {

namespace {

constexpr size_t kStem = 8;

// The whole stem, before it is cut to eight characters.
std::string LongStem(const std::string& fileName) {
  const size_t slash = fileName.find_last_of("/\\");
  const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  std::string stem = base.substr(0, base.find('.'));
  // A folder's README or index is named after the folder (cli/README.md gives CLI).
  std::string lower = stem;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if ((lower == "readme" || lower == "index") && slash != std::string::npos && slash > 0) {
    const std::string folder = fileName.substr(0, slash);
    const size_t up = folder.find_last_of("/\\");
    const std::string name = up == std::string::npos ? folder : folder.substr(up + 1);
    if (!name.empty() && name != "." && name != "..") stem = name;
  }
  // A name that begins with a dot, such as .md, leaves nothing before it.
  if (stem.empty()) stem = "TEXT";
  for (char& c : stem) {
    const bool keep =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    // This works byte by byte, so a letter of two UTF-8 bytes becomes two underscores.
    c = keep ? qor::UpperAscii(c) : '_';
  }
  return stem;
}

// Separators left hanging by the cut are dropped, but one character stays: GETTING-STARTED cut to
// 8 is GETTING- and ends as GETTING.
std::string Cut(std::string s, size_t n) {
  if (s.size() > n) s.resize(n);
  while (s.size() > 1 && (s.back() == '-' || s.back() == '_')) s.pop_back();
  return s;
}

bool HasDigit(const std::string& s) { return s.find_first_of("0123456789") != std::string::npos; }

// The names worth trying, best first: the stem cut to eight characters, and
// the first word with the numbers of the others (APPENDIX-03-ANHANG gives
// APPEN-03), tried first when the cut loses a number.
std::vector<std::string> Candidates(const std::string& stem) {
  if (stem.size() <= kStem) return {stem};
  const std::string cut = Cut(stem, kStem);
  std::vector<std::string> words;
  size_t from = 0;
  while (from <= stem.size()) {
    const size_t sep = stem.find_first_of("-_", from);
    words.push_back(stem.substr(from, sep == std::string::npos ? std::string::npos : sep - from));
    if (sep == std::string::npos) break;
    from = sep + 1;
  }
  std::string numbers;
  bool lost = false;
  size_t at = words.empty() ? 0 : words[0].size() + 1;
  for (size_t w = 1; w < words.size(); ++w) {
    if (HasDigit(words[w])) {
      numbers += (numbers.empty() ? "" : "-") + words[w];
      // at is where the word begins in the stem. In APPENDIX-03-ANHANG, 03 begins at 9 and ends at
      // 11, past the 8 characters of the cut, so it is lost.
      lost = lost || at + words[w].size() > cut.size();
    }
    at += words[w].size() + 1;
  }
  std::vector<std::string> out{cut};
  // Leaves room for the hyphen and at least one character of the first word.
  if (!numbers.empty() && numbers.size() + 2 <= kStem) {
    // The first word keeps its own number too (TRPL04 gives TRP04-01).
    const size_t room = kStem - numbers.size() - 1;
    const std::string& first = words[0];
    size_t digits = first.size();
    while (digits > 0 && first[digits - 1] >= '0' && first[digits - 1] <= '9') --digits;
    const size_t own = first.size() - digits;
    const std::string head = own > 0 && own < room && digits > 0
                                 ? Cut(first.substr(0, digits), room - own) + first.substr(digits)
                                 : Cut(first, room);
    const std::string numbered = head + "-" + numbers;
    // CH1-2-INTRODUCTION keeps its numbers in the cut CH1-2-IN, so CH1-2 comes second, for use
    // when the cut is taken.
    if (numbered != cut) out.insert(lost ? out.begin() : out.end(), numbered);
  }
  return out;
}

}  // namespace

// Looks at neither the numbers nor the names given before, so it can differ from Give:
// Appendix-03-Anhang.md is APPENDIX here and APPEN-03 there.
std::string DosStem(const std::string& fileName) { return Cut(LongStem(fileName), kStem); }

std::string DosNames::Give(const std::string& fileName, const std::string& extension) {
  const std::string stem = LongStem(fileName);
  const std::vector<std::string> candidates = Candidates(stem);
  for (const std::string& c : candidates)
    if (taken_.insert(c).second) return c + extension;
  const std::string& first = candidates.front();
  for (int& n = tilde_[first];;) {
    // The counter starts at 2 and is kept in tilde_ through the reference: three files called
    // intro become INTRO, INTRO~2 and INTRO~3.
    const std::string suffix = "~" + std::to_string(++n < 2 ? (n = 2) : n);
    // The stem gives way to the suffix, so CHAPTER becomes CHAPTE~2. Different stems can meet
    // here, hence the check against taken_. LongStem lets no ~ through, so these names never equal
    // a plain candidate.
    const std::string name = Cut(first, kStem - suffix.size()) + suffix;
    if (taken_.insert(name).second) return name + extension;
  }
}

}  // namespace qordoc
