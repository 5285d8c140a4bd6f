/*
 * Turns the bytes of a colour or settings file into directives, and directives back into bytes. A
 * dump reads the bytes at fixed offsets. A build starts with NewConfigurationBlock, which lays out
 * a block of full size, then has ConfigurationDirective overwrite bytes in it one directive at a
 * time, and ends with FinishConfiguration, which hands the bytes out or refuses them. Both
 * directions share the name tables and the offsets, so a change to one needs the same change in
 * the other.
 */
#include "ConfigurationFiles.h"

#include <cstdio>

#include "settings/ColourScheme.h"
#include "settings/Settings.h"

namespace qordoc {

namespace {

// 'Q', 2 and the display byte, then a foreground and a background byte for each of the 15 entries.
constexpr size_t kColourFileSize = 3 + 2 * qor::kColourEntries;  // 33
// 'Q', 2 and four flag bytes, then the 51 bytes of the title.
constexpr size_t kSettingsFileSize = 6 + qor::kTitleSize;        // 57

// The entries in the colour file's order, by the names the viewer's code gives them.
const char* const kEntryNames[qor::kColourEntries + 1] = {"",
                                                          "TextColour",
                                                          "LinkColour",
                                                          "SelectedLinkColour",
                                                          "BarColour",
                                                          "StatusColour",
                                                          "ErrorColour",
                                                          "SearchColour",
                                                          "SearchInverseColour",
                                                          "LoadColour",
                                                          "LoadInverseColour",
                                                          "MenuColour",
                                                          "MenuBarColour",
                                                          "MenuHotkeyColour",
                                                          "MenuBarHotkeyColour",
                                                          "HighlightColour"};
// Entry numbers start at 1, which is why slot 0 of the names is empty. This stops the compile when
// the last entry's number and the size of the table part ways.
static_assert(qor::HighlightColour == qor::kColourEntries);

// The 16 colours of the text palette.
const char* const kColourNames[16] = {"black",    "blue",         "green",    "cyan",      "red",        "magenta",
                                      "brown",    "lightgrey",    "darkgrey", "lightblue", "lightgreen", "lightcyan",
                                      "lightred", "lightmagenta", "yellow",   "white"};

// The position here is also the flag's place in the file, byte 2 + f, and its slot in given; the
// list of defaults in NewConfigurationBlock has to keep the same order.
const char* const kFlagNames[4] = {"leftHandedMouse", "mouseBarUnlabelled", "menuBarShown", "cursorKeysSelectLinks"};

// A byte above 15 has no name and is written in decimal, which ParseColour takes back: 14 gives
// yellow, 31 gives 31.
std::string ColourWord(uint8_t c) { return c < 16 ? kColourNames[c] : std::to_string(c); }

// Tries the names, then a number, so yellow and 14 give the same byte. out is written only on
// success.
bool ParseColour(const std::string& word, uint8_t& out) {
  for (int c = 0; c < 16; ++c)
    if (word == kColourNames[c]) {
      out = static_cast<uint8_t>(c);
      return true;
    }
  unsigned long v = 0;
  if (!ParseNumber(word, 255, v)) return false;
  out = static_cast<uint8_t>(v);
  return true;
}

// Lets a dump keep a byte that is neither of the two known values: 7 comes out as 0x07.
std::string ByteWord(uint8_t b, const char* mine, const char* other, uint8_t mineByte, uint8_t otherByte) {
  if (b == mineByte) return mine;
  if (b == otherByte) return other;
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", b);
  return buf;
}

}  // namespace

// kind is written only when the result is true.
bool ConfigurationKindOf(const std::string& fileName, ConfigurationKind& kind) {
  const size_t slash = fileName.find_last_of('/');
  const std::string base = UpperCaseName(slash == std::string::npos ? fileName : fileName.substr(slash + 1));
  if (base == "QOR.COL")
    kind = ConfigurationKind::Colours;
  else if (base == "QOR.SET")
    kind = ConfigurationKind::Settings;
  else
    return false;
  return true;
}

std::string DumpConfigurationFile(ConfigurationKind kind, const std::string& name, const Bytes& file) {
  const bool colours = kind == ConfigurationKind::Colours;
  std::string out = std::string(colours ? "@colourfile " : "@settingsfile ") + name + "\n";
  // The size is compared first, so the two bytes after it are read only from a file long enough to
  // have them. It has to match exactly: a colour file of 32 or 34 bytes goes out as @raw.
  const bool regular = file.size() == (colours ? kColourFileSize : kSettingsFileSize) && file[0] == 'Q' && file[1] == 2;
  if (!regular) return out + "@raw " + QuoteBytes(file) + "\n";
  // char may be signed; without the cast a byte of 0x80 or more could turn negative and miss the
  // comparisons and the number form.
  auto byte = [&](size_t i) { return static_cast<uint8_t>(file[i]); };
  if (colours) {
    out += "@display " + ByteWord(byte(2), "colour", "monochrome", 'C', 'M') + "\n";
    // Entry e has its foreground at 1 + 2e and its background at 2 + 2e: bytes 3 and 4 for entry
    // 1, bytes 31 and 32, the end of the file, for entry 15.
    for (int e = 1; e <= qor::kColourEntries; ++e)
      out += std::string("@colour ") + kEntryNames[e] + " " + ColourWord(byte(1 + 2 * e)) + " on " +
             ColourWord(byte(2 + 2 * e)) + "\n";
    return out;
  }
  for (int f = 0; f < 4; ++f)
    out += std::string("@setting ") + kFlagNames[f] + " " + ByteWord(byte(2 + f), "true", "false", 'T', 'F') + "\n";
  // NULs at the end are padding and are left out; a build gets them back from the NULs of a new
  // block. A NUL inside the title stays.
  Bytes title = file.substr(6);
  while (!title.empty() && title.back() == '\0') title.pop_back();
  return out + "@setting title " + QuoteBytes(title) + "\n";
}

// The block has its final length from the start, so that directives write in place by offset and
// never append.
ConfigurationBlock NewConfigurationBlock(ConfigurationKind kind) {
  ConfigurationBlock block;
  block.kind = kind;
  if (kind == ConfigurationKind::Colours) {
    // The literal is in two parts because C is a hex digit: written together, \x02C would be read
    // as one escape.
    block.bytes = Bytes(
        "Q\x02"
        "C",
        3);
    // Zeros hold the places until each entry is named; FinishConfiguration refuses the block while
    // one is missing. given has one slot more than there are entries, so that an entry number is
    // its index.
    block.bytes.append(static_cast<size_t>(qor::kColourEntries) * 2, '\0');
    block.given.assign(qor::kColourEntries + 1, false);
  } else {
    // The viewer's defaults for what the source leaves out.
    const qor::Settings defaults;
    block.bytes = Bytes("Q\x02", 2);
    // The first flag, leftHandedMouse, starts as false here; the other three come from the
    // viewer's settings.
    for (bool flag : {false, defaults.mouseBarUnlabelled, defaults.menuBarShown, defaults.cursorKeysSelectLinks})
      block.bytes += flag ? 'T' : 'F';
    block.bytes += Bytes(qor::kTitleSize, '\0');
    // Slots 0 to 3 are the flags, slot 4 is the title.
    block.given.assign(5, false);
  }
  return block;
}

// Checks its arguments before it writes, so a false result leaves the block unchanged. why has to
// be empty on entry: @display takes any text in it for a failure, and @raw would keep an old
// message instead of its own.
bool ConfigurationDirective(ConfigurationBlock& block, std::string_view word, const std::vector<Argument>& args,
                            std::string& why) {
  const bool colours = block.kind == ConfigurationKind::Colours;
  if (word == "raw") {
    Bytes bytes;
    if (args.size() != 1 || !args[0].quoted || !DecodeSourceText(args[0].value, bytes, why)) {
      // DecodeSourceText may have said what is wrong already; the general message is for when it
      // has not.
      if (why.empty()) why = "@raw takes one quoted value";
      return false;
    }
    // Replaces the whole block, with it all that earlier directives set, and the length may be
    // any.
    block.bytes = bytes;
    block.raw = true;
    return true;
  }
  if (block.raw) {
    why = "nothing may follow @raw in its block";
    return false;
  }
  if (colours && word == "display") {
    uint8_t b = 0;
    unsigned long v = 0;
    if (args.size() != 1)
      why = "@display takes colour, monochrome or a byte";
    else if (args[0].value == "colour")
      b = 'C';
    else if (args[0].value == "monochrome")
      b = 'M';
    else if (ParseNumber(args[0].value, 255, v))
      b = static_cast<uint8_t>(v);
    else
      why = "@display takes colour, monochrome or a byte";
    if (!why.empty()) return false;
    block.bytes[2] = static_cast<char>(b);
    return true;
  }
  if (colours && word == "colour") {
    uint8_t fg = 0, bg = 0;
    int entry = 0;
    // The size test in the loop condition keeps args[0] from being read when there are no
    // arguments. entry stays 0, which is no entry number, when no name fits.
    for (int e = 1; e <= qor::kColourEntries && args.size() == 4; ++e)
      if (args[0].value == kEntryNames[e]) entry = e;
    if (args.size() != 4 || args[2].value != "on") {
      why = "usage: @colour ENTRY FOREGROUND on BACKGROUND";
      return false;
    }
    if (entry == 0) {
      why = "'" + args[0].value + "' is no colour entry (TextColour ... HighlightColour)";
      return false;
    }
    if (!ParseColour(args[1].value, fg) || !ParseColour(args[3].value, bg)) {
      why = "a colour is a name (black ... white) or a number from 0 to 255";
      return false;
    }
    // "@colour LinkColour yellow on blue" is entry 2, so 14 goes to byte 5 and 1 to byte 6.
    block.bytes[1 + 2 * entry] = static_cast<char>(fg);
    block.bytes[2 + 2 * entry] = static_cast<char>(bg);
    block.given[entry] = true;
    return true;
  }
  if (!colours && word == "setting") {
    if (args.size() != 2) {
      why = "usage: @setting NAME VALUE";
      return false;
    }
    if (args[0].value == "title") {
      Bytes title;
      if (!DecodeSourceText(args[1].value, title, why)) return false;
      // Measured after decoding, so it is the bytes in the file that count. The 51 in the message
      // is kTitleSize written out and has to follow it.
      if (title.size() > static_cast<size_t>(qor::kTitleSize)) {
        why = "the title is " + std::to_string(title.size()) + " characters long; at most 51 fit";
        return false;
      }
      // Overwrites as many bytes as it puts in, which keeps the block at 57 bytes.
      block.bytes.replace(6, title.size(), title);
      block.given[4] = true;
      return true;
    }
    for (int f = 0; f < 4; ++f) {
      if (args[0].value != kFlagNames[f]) continue;
      unsigned long v = 0;
      if (args[1].value == "true")
        v = 'T';
      else if (args[1].value == "false")
        v = 'F';
      else if (!ParseNumber(args[1].value, 255, v)) {
        why = "a setting is true, false or a byte";
        return false;
      }
      // menuBarShown is flag 2, so "@setting menuBarShown true" puts 'T' in byte 4.
      block.bytes[2 + f] = static_cast<char>(v);
      block.given[f] = true;
      return true;
    }
    why = "'" + args[0].value +
          "' is no setting (leftHandedMouse, mouseBarUnlabelled, menuBarShown, "
          "cursorKeysSelectLinks, title)";
    return false;
  }
  why = "unknown directive @" + std::string(word) + (colours ? " in a colour file" : " in a settings file");
  return false;
}

// out is filled even when the result is false, so callers have to go by the result. Raw bytes pass
// unchecked, and settings left out already hold their defaults; colour entries have no defaults,
// so each has to be given, and the message lists all that are missing at once.
bool FinishConfiguration(const ConfigurationBlock& block, Bytes& out, std::string& why) {
  out = block.bytes;
  if (block.raw || block.kind == ConfigurationKind::Settings) return true;
  std::string missing;
  for (int e = 1; e <= qor::kColourEntries; ++e)
    if (!block.given[e]) missing += std::string(missing.empty() ? "" : ", ") + kEntryNames[e];
  if (missing.empty()) return true;
  why = "the colour file lacks the entries " + missing;
  return false;
}

namespace {

// Hands each call on to the functions above and holds no state, so one constant object can serve
// every caller.
class Layout : public ConfigurationFormat {
 public:
  bool KindOf(const std::string& fileName, ConfigurationKind& kind) const override {
    return ConfigurationKindOf(fileName, kind);
  }
  ConfigurationBlock NewBlock(ConfigurationKind kind) const override { return NewConfigurationBlock(kind); }
  bool Directive(ConfigurationBlock& block, std::string_view word, const std::vector<Argument>& args,
                 std::string& why) const override {
    return ConfigurationDirective(block, word, args, why);
  }
  bool Finish(const ConfigurationBlock& block, Bytes& out, std::string& why) const override {
    return FinishConfiguration(block, out, why);
  }
};

}  // namespace

const ConfigurationFormat& TheConfigurationFormat() {
  // Made on the first call and kept until the program ends, so callers may store its address, as
  // the build options do.
  static const Layout layout;
  return layout;
}

}  // namespace qordoc
