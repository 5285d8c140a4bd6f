#include "base/LocaleEncoding.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstdint>

#include "base/Cp437.h"

namespace qor {

namespace {

std::string charset = "UTF-8";

bool NamesUtf8(const std::string& codeset) {
  std::string lower;
  for (char c : codeset) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower == "utf-8" || lower == "utf8";
}

// UTF-8 to the locale's set through iconv; a character the set does not
// have becomes the replacement.
bool FromUtf8(const std::string& to, std::string_view in, std::string_view replacement, std::string& out) {
  iconv_t cd = iconv_open(to.c_str(), "UTF-8");
  if (reinterpret_cast<intptr_t>(cd) == -1) return false;  // iconv_open's (iconv_t)-1
  out.clear();
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buffer[256];
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ or EINVAL: pass over the one character that does not convert.
    size_t skip = 0;
    DecodeUtf8(std::string_view(src, srcLeft), skip);
    src += skip;
    srcLeft -= skip;
    out.append(replacement);
  }
  char* dst = buffer;
  size_t dstLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  out.append(buffer, static_cast<size_t>(dst - buffer));
  iconv_close(cd);
  return true;
}

}  // namespace

void TakeLocaleCharset() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  charset = codeset && *codeset ? codeset : "ANSI_X3.4-1968";
}

void SetLocaleCharset(std::string_view codeset) { charset.assign(codeset); }

const std::string& LocaleCharset() { return charset; }

bool LocaleIsUtf8() { return NamesUtf8(charset); }

std::string Cp437ToLocale(std::string_view cp437) {
  std::string utf8;
  for (char ch : cp437) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F)
      utf8 += ch;
    else
      AppendUtf8(utf8, kCp437ToUnicode[c]);
  }
  if (LocaleIsUtf8()) return utf8;
  std::string out;
  if (FromUtf8(charset, utf8, "?", out)) return out;
  // No converter for the set: ASCII is common to all that matter.
  out.clear();
  for (char ch : cp437) out += static_cast<unsigned char>(ch) < 0x80 ? ch : '?';
  return out;
}

}  // namespace qor
