/*
 * Encodes text as base64, puts it into an OSC 52 sequence and writes that to the started session,
 * choosing the tmux passthrough from the environment at each copy.
 */
#include "platform/terminal/TerminalClipboard.h"

#include <cstdint>
#include <cstdlib>

#include "platform/terminal/TerminalConsole.h"
#include "platform/terminal/TerminalSession.h"

namespace qor {

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four digits for each group of three bytes begun: 4 bytes need (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // Through uint8_t first: a signed char above 0x7F would spread its sign over the neighbouring
    // bytes' bits.
    const uint32_t n = uint32_t{static_cast<uint8_t>(bytes[i])} << 16 |
                       uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8 | static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[n >> 18 & 63];
    out += kDigits[n >> 12 & 63];
    out += kDigits[n >> 6 & 63];
    out += kDigits[n & 63];
  }
  // One byte left gives two digits and two '=', two bytes three digits and one '=': "M" becomes
  // "TQ==".
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t n = uint32_t{static_cast<uint8_t>(bytes[i])} << 16;
    if (rest == 2) n |= uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8;
    out += kDigits[n >> 18 & 63];
    out += kDigits[n >> 12 & 63];
    out += rest == 2 ? kDigits[n >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

std::string ClipboardSequence(std::string_view utf8, bool insideTmux) {
  std::string plain = "\x1b]52;c;" + Base64(utf8) + "\a";
  if (!insideTmux) return plain;
  std::string wrapped = "\x1bPtmux;";
  for (char c : plain) {
    if (c == '\x1b') wrapped += '\x1b';
    wrapped += c;
  }
  return wrapped + "\x1b\\";
}

void TerminalConsole::CopyToClipboard(std::string_view utf8) {
  if (!started_) return;
  // Set but empty counts as outside tmux.
  const char* tmux = std::getenv("TMUX");
  WriteRaw(ClipboardSequence(utf8, tmux && *tmux));
}

}  // namespace qor
