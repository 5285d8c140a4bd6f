/*
 * Reads and writes the small syntax inside source lines: arguments, escaped text, numbers and link
 * destinations. SplitArguments leaves the escapes in quoted values; DecodeSourceText later undoes
 * them, turns UTF-8 into code page 437 and can mark which bytes were escaped, and ParseDestination
 * needs those marks to tell a marker from plain text. AppendSourceByte, QuoteBytes and
 * FormatDestination go the other way, from bytes to source text. The functions share no state and
 * report failure by returning false.
 */
#include "authoring/SourceSyntax.h"

#include <cstdio>

#include "authoring/ImportCharacters.h"
#include "base/Cp437.h"

namespace qordoc {

// Takes words, key=value pairs and quoted strings: x="1 2" y gives key x with the quoted value 1
// 2, then the bare value y. On failure args keeps the arguments before the broken one.
bool SplitArguments(std::string_view text, std::vector<Argument>& args, std::string& why) {
  args.clear();
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    Argument arg;
    if (text[i] != '"') {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '=') arg.key += text[i++];
      if (i < text.size() && text[i] == '=') {
        ++i;
      } else {
        // No '=' followed, so what was gathered as a key is really a bare value.
        arg.value = arg.key;
        arg.key.clear();
        args.push_back(arg);
        continue;
      }
    }
    if (i < text.size() && text[i] == '"') {
      arg.quoted = true;
      ++i;
      bool closed = false;
      while (i < text.size()) {
        // Both characters are copied unchanged, so an escaped quote doesn't end the string and the
        // escape is still there for DecodeSourceText.
        if (text[i] == '\\' && i + 1 < text.size()) {
          arg.value += text[i];
          arg.value += text[i + 1];
          i += 2;
          continue;
        }
        if (text[i] == '"') {
          closed = true;
          ++i;
          break;
        }
        arg.value += text[i++];
      }
      if (!closed) {
        why = "unterminated quoted string";
        return false;
      }
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t') arg.value += text[i++];
    }
    args.push_back(arg);
  }
  return true;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Appends to out and, when asked, to escaped, one flag for each byte, so the two stay in step if
// they start out equally long. A backslash before any other character is kept as an ordinary one,
// so \q gives two bytes.
bool DecodeSourceText(std::string_view text, Bytes& out, std::string& why, std::vector<bool>* escaped,
                      size_t* faultAt) {
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char e = text[i + 1];
      // Needs two hex digits: \x1B gives 1 * 16 + 11 = 27. This is how control bytes, refused
      // below as plain characters, get into a text.
      if (e == 'x' && i + 3 < text.size() && HexDigit(text[i + 2]) >= 0 && HexDigit(text[i + 3]) >= 0) {
        out += static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
        if (escaped) escaped->push_back(true);
        i += 4;
        continue;
      }
      if (std::string_view("\\\"[]()#@=!").find(e) != std::string_view::npos) {
        out += e;
        if (escaped) escaped->push_back(true);
        i += 2;
        continue;
      }
    }
    const size_t start = i;
    // Set before each unescaped character, so on failure it holds the offset of the one at fault.
    if (faultAt) *faultAt = start;
    const char32_t c = qor::DecodeUtf8(text, i);
    if (qor::MalformedUtf8(text, start, i, c)) {
      why = "malformed UTF-8";
      return false;
    }
    if (c < 0x20 || c == 0x7F) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "control character U+%04X; write \\x%02X for that byte", static_cast<unsigned>(c),
                    static_cast<unsigned>(c));
      why = buf;
      return false;
    }
    const int b = qor::UnicodeToCp437(c);
    if (b < 0) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "character U+%04X has no code page 437 form", static_cast<unsigned>(c));
      why = buf;
      if (const char* instead = Transliteration(c); instead && *instead)
        why += std::string("; write ") + instead + " instead, or import the text";
      return false;
    }
    out += static_cast<char>(b);
    if (escaped) escaped->push_back(false);
  }
  return true;
}

// Decimal unless 0x and at least one more character lead it; a leading zero doesn't mean octal. On
// failure value is left alone.
bool ParseNumber(std::string_view text, unsigned long max, unsigned long& value) {
  if (text.empty()) return false;
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  unsigned long v = 0;
  for (char c : text) {
    const int d = base == 16 ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) return false;
    v = v * base + d;
    // Checking after each digit stops long input early: with a limit of 65535, v never passes
    // 65535 * 16 + 15.
    if (v > max) return false;
  }
  value = v;
  return true;
}

// Bytes that can't be seen are written as \xNN, among them 0xFF, the no-break space of code page
// 437. The characters in escapeSet should be ones DecodeSourceText accepts after a backslash, or
// the text won't read back the same.
void AppendSourceByte(std::string& out, uint8_t b, std::string_view escapeSet) {
  if (b < 0x20 || b == 0x7F || b == 0xFF) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", b);
    out += buf;
  } else if (b < 0x80) {
    if (escapeSet.find(static_cast<char>(b)) != std::string_view::npos) out += '\\';
    out += static_cast<char>(b);
  } else {
    qor::AppendUtf8(out, qor::kCp437ToUnicode[b]);
  }
}

std::string QuoteBytes(const Bytes& bytes) {
  std::string out = "\"";
  for (char c : bytes) AppendSourceByte(out, static_cast<uint8_t>(c), "\\\"");
  out += '"';
  return out;
}

// Needs a flag in escaped for each byte of dest. The first byte picks the kind: '#' a label in the
// same document, '=' a label without the reference flag, '!' a program, anything else a file.
bool ParseDestination(const Bytes& dest, const std::vector<bool>& escaped, Destination& out, std::string& why) {
  out = Destination{};
  if (dest.empty()) {
    why = "empty link destination";
    return false;
  }
  // An escaped first byte counts as no marker, so the destination falls through to the file case.
  const char lead = escaped[0] ? '\0' : dest[0];
  if (lead == '#') {
    out.flags = kReference | kSameDocument;
    out.label = dest.substr(1);
  } else if (lead == '=') {
    out.flags = 0;
    out.label = dest.substr(1);
  } else if (lead == '!') {
    out.flags = kReference | kRunProgram;
    out.target = dest.substr(1);
    if (out.target.empty()) {
      why = "program link without a program";
      return false;
    }
  } else {
    out.flags = kReference;
    size_t hash = Bytes::npos;
    // The first unescaped '#' splits file and label: HELP.ZXT#intro gives target HELP.ZXT and
    // label intro.
    for (size_t i = 0; i < dest.size(); ++i)
      if (dest[i] == '#' && !escaped[i]) {
        hash = i;
        break;
      }
    out.target = dest.substr(0, hash);
    if (hash != Bytes::npos) out.label = dest.substr(hash + 1);
  }
  return true;
}

// The reverse of ParseDestination; false when the record has no written form, such as an unknown
// mix of flags or a target beside a label of the same document.
bool FormatDestination(uint16_t flags, const Bytes& label, const Bytes& target, std::string& out) {
  if (label.size() > kLabelLimit || target.size() > kTargetLimit) return false;
  auto put = [&](const Bytes& s) {
    for (char c : s) AppendSourceByte(out, static_cast<uint8_t>(c), "\\)#\"");
  };
  out.clear();
  switch (flags) {
    case kReference | kSameDocument:
      if (!target.empty()) return false;
      out = "#";
      put(label);
      return true;
    case 0:
      if (!target.empty()) return false;
      out = "=";
      put(label);
      return true;
    case kReference | kRunProgram:
      if (!label.empty() || target.empty()) return false;
      out = "!";
      put(target);
      return true;
    case kReference:
      // put adds no backslash before '=' or '!', so a target starting with one would read back as
      // another kind of link.
      if (target.empty() || target[0] == '#' || target[0] == '=' || target[0] == '!') return false;
      put(target);
      if (!label.empty()) {
        out += '#';
        put(label);
      }
      return true;
    default: return false;
  }
}

}  // namespace qordoc
