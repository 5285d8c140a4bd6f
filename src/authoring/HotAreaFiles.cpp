/*
 * Turns the bytes of a hot-area file into records and back, and checks records against the limits
 * of the viewer and the picture. Reading puts whatever does not form a complete record or colour
 * table into the tail, so writing an unchanged model gives the same bytes again. The checks return
 * a message and change nothing; the caller decides whether it is an error or a warning.
 */
#include "authoring/HotAreaFiles.h"

#include <algorithm>

#include "base/VideoModes.h"

namespace qordoc {

namespace {

// Reads little-endian values and returns false when the data runs out. A failed String may already
// have consumed its length byte, so the caller has to restore pos.
struct Reader {
  const Bytes& data;
  size_t pos = 0;
  bool Byte(uint8_t& v) {
    if (pos >= data.size()) return false;
    v = static_cast<uint8_t>(data[pos++]);
    return true;
  }
  bool Word(uint16_t& v) {
    if (pos + 2 > data.size()) return false;
    v = static_cast<uint16_t>(static_cast<uint8_t>(data[pos]) | (static_cast<uint8_t>(data[pos + 1]) << 8));
    pos += 2;
    return true;
  }
  bool String(Bytes& s) {
    uint8_t n = 0;
    if (!Byte(n) || pos + n > data.size()) return false;
    s = data.substr(pos, n);
    pos += n;
    return true;
  }
};

// The chain follows the byte order of the file and stops at the first field that fails. The
// shortest record, with three empty strings, takes 19 bytes.
bool ReadRecord(Reader& in, HotAreaRecord& r) {
  return in.Word(r.flags) && in.String(r.label) && in.String(r.target) && in.String(r.caption) &&
         in.Byte(r.placement) && in.Word(r.column) && in.Word(r.row) && in.Word(r.left) && in.Word(r.top) &&
         in.Word(r.right) && in.Word(r.bottom) && in.Byte(r.continuation);
}

void PutWord(Bytes& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

// s must not exceed 255 bytes, or the length byte would no longer match.
void PutString(Bytes& out, const Bytes& s) {
  out += static_cast<char>(s.size());
  out += s;
}

}  // namespace

void ParseHotAreaFile(const Bytes& file, HotAreaFile& areas) {
  areas = HotAreaFile{};
  areas.magic = file.substr(0, 2);
  Reader in{file, areas.magic.size()};
  bool sawLast = false;
  while (!sawLast && in.pos < file.size()) {
    const size_t start = in.pos;
    HotAreaRecord r;
    if (!ReadRecord(in, r)) {
      // Goes back to the start of the incomplete record so that all its bytes land in the tail.
      in.pos = start;
      break;
    }
    sawLast = r.continuation == '#';
    areas.records.push_back(std::move(r));
  }
  areas.hasColours = false;
  // Colours count only after a '#' and only as all four words; 7 bytes left over go to the tail.
  if (sawLast && in.pos + 8 <= file.size()) {
    for (uint16_t& c : areas.colours) in.Word(c);
    areas.hasColours = true;
  }
  areas.tail = file.substr(in.pos);
}

Bytes WriteHotAreaFile(const HotAreaFile& areas) {
  Bytes out = areas.magic;
  for (const HotAreaRecord& r : areas.records) {
    PutWord(out, r.flags);
    PutString(out, r.label);
    PutString(out, r.target);
    PutString(out, r.caption);
    out += static_cast<char>(r.placement);
    PutWord(out, r.column);
    PutWord(out, r.row);
    PutWord(out, r.left);
    PutWord(out, r.top);
    PutWord(out, r.right);
    PutWord(out, r.bottom);
    out += static_cast<char>(r.continuation);
  }
  if (areas.hasColours)
    for (uint16_t c : areas.colours) PutWord(out, c);
  out += areas.tail;
  return out;
}

// Reports the first fault only. The limits are spelled out in the messages, so a changed constant
// needs its text changed too.
std::string HotAreaFault(const HotAreaRecord& r) {
  if (r.label.size() > kLabelLimit)
    return "label '" + r.label + "' is " + std::to_string(r.label.size()) + " characters long; at most 21 fit";
  if (r.target.size() > kTargetLimit)
    return "target is " + std::to_string(r.target.size()) + " characters long; at most 51 fit";
  if (r.caption.size() > kCaptionLimit)
    return "caption is " + std::to_string(r.caption.size()) + " characters long; at most 26 fit";
  if (r.placement == 0 && (r.left > r.right || r.top > r.bottom))
    return "rectangle " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + " has its corners swapped";
  return "";
}

std::string PlacementFault(const HotAreaRecord& r, int mode) {
  const qor::VideoMode* m = qor::FindVideoMode(mode);
  if (!m) return "";
  const qor::VideoMode& g = *m;
  if (r.placement != 0) {
    // The caption counts up to its first NUL byte and to 26 characters at most.
    size_t length = std::min(r.caption.size(), kCaptionLimit);
    const size_t nul = r.caption.find('\0');
    if (nul < length) length = nul;
    if (length == 0) return "a text-placed area without caption is shown as 'unbekannt' in the corner";
    // Columns count from 1. With 80 columns, a caption of 11 characters at column 70 ends at 80
    // and fits; one of 12 does not.
    if (r.column < 1 || r.row < 1 || r.row > g.textRows || r.column - 1 + length > static_cast<size_t>(g.textColumns))
      return "the caption at column " + std::to_string(r.column) + ", row " + std::to_string(r.row) +
             " does not fit the " + std::to_string(g.textColumns) + " x " + std::to_string(g.textRows) +
             " text cells of the picture";
    return "";
  }
  // Right and bottom are inclusive: 639 is the last column of a 640-pixel picture. Swapped corners
  // are left to HotAreaFault.
  if (r.left <= r.right && r.top <= r.bottom && (r.right >= g.width || r.bottom >= g.height))
    return "the rectangle reaches beyond the " + std::to_string(g.width) + " x " + std::to_string(g.height) +
           " picture";
  return "";
}

int ModeForSize(int width, int height, int colourCount) {
  if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF || colourCount < 0 || colourCount > 0xFFFF) return 0;
  return qor::ModeForPicture(width, height, colourCount > 16, true);
}

}  // namespace qordoc
