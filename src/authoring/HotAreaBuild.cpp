// The hot-area blocks of a build: the areas of a picture and their colours.
#include <algorithm>
#include "authoring/SourceBuilder.h"

namespace qordoc::building {

// Applies one directive to the hot-area block opened last, so a block must exist. A faulty
// directive is reported and the build goes on, which lets one run show several errors.
void Builder::HotAreaDirective(std::string_view word, std::string_view rest) {
  HotAreaBlock& h = hotAreas_.back();
  std::vector<Argument> args;
  if (!Args(rest, args)) return;
  if (word == "magic") {
    Bytes magic;
    for (const Argument& a : args) {
      unsigned long v = 0;
      if (Number(a, 255, v)) magic += static_cast<char>(v);
    }
    if (magic.size() > 2) Error("@magic takes at most two bytes");
    // Extra bytes are an error, but the first two are kept.
    h.areas.magic = magic.substr(0, 2);
    if (h.areas.magic != Bytes("M\x01", 2)) Warn("the viewer refuses a picture whose hot-area file has this magic");
  } else if (word == "colours") {
    unsigned long v = 0;
    if (args.size() != 4) {
      Error("@colours takes four numbers: caption frame selected spare");
      return;
    }
    // A number that fails leaves its colour at the value it had.
    for (int i = 0; i < 4; ++i)
      if (Number(args[i], 0xFFFF, v)) h.areas.colours[i] = static_cast<uint16_t>(v);
  } else if (word == "nocolours") {
    h.areas.hasColours = false;
  } else if (word == "tail") {
    Bytes tail;
    if (args.size() != 1 || !String(args[0], tail)) {
      Error("@tail takes one quoted value");
      return;
    }
    // Several @tail directives add up in their order.
    h.areas.tail += tail;
  } else if (word == "area") {
    AreaDirective(args);
  } else {
    std::string m = "unknown directive @" + std::string(word) + " in a hot-area block";
    const std::string guess = SuggestName({"area", "colours", "magic", "nocolours", "tail"}, std::string(word));
    if (!guess.empty()) m += "; did you mean @" + guess + "?";
    Error(m);
  }
}

// Builds one record from the arguments in the order they are typed, so a later argument overrides
// an earlier one: placement=0 after cell= undoes the placement that cell= set. The record is added
// even when it has faults.
void Builder::AreaDirective(const std::vector<Argument>& args) {
  HotAreaBlock& h = hotAreas_.back();
  HotAreaRecord r;
  // Only rect= and cell= count as placed; a record given by column= and row= alone needs
  // "unchecked".
  bool unchecked = false, explicitNext = false, placed = false;
  for (const Argument& a : args) {
    unsigned long v = 0;
    auto word16 = [&](uint16_t& field) {
      if (Number(a, 0xFFFF, v)) field = static_cast<uint16_t>(v);
    };
    auto list = [&](std::initializer_list<uint16_t*> fields) {
      size_t start = 0, index = 0;
      for (uint16_t* f : fields) {
        const size_t comma = a.value.find(',', start);
        const bool lastField = ++index == fields.size();
        // A comma must follow each number but the last. "10,20,110,60" fills four fields;
        // "10,20,110" fails at the third, where the comma is missing, with the first two fields
        // already stored.
        if ((comma == std::string::npos) != lastField ||
            !ParseNumber(a.value.substr(start, comma == std::string::npos ? std::string::npos : comma - start), 0xFFFF,
                         v)) {
          Error("'" + a.key + "' wants " + std::to_string(fields.size()) + " numbers separated by commas");
          return;
        }
        *f = static_cast<uint16_t>(v);
        start = comma + 1;
      }
    };
    if (a.key.empty() && a.value == "unchecked")
      unchecked = true;
    else if (a.key == "flags")
      word16(r.flags);
    else if (a.key == "label")
      String(a, r.label);
    else if (a.key == "target")
      String(a, r.target);
    else if (a.key == "caption")
      String(a, r.caption);
    else if (a.key == "placement") {
      if (Number(a, 255, v)) r.placement = static_cast<uint8_t>(v);
    } else if (a.key == "column")
      word16(r.column);
    else if (a.key == "row")
      word16(r.row);
    else if (a.key == "cell") {
      r.placement = 1;
      placed = true;
      list({&r.column, &r.row});
    } else if (a.key == "rect") {
      placed = true;
      list({&r.left, &r.top, &r.right, &r.bottom});
    } else if (a.key == "next") {
      if (Number(a, 255, v)) r.continuation = static_cast<uint8_t>(v);
      // Keeps FinishHotAreas from replacing the continuation byte.
      explicitNext = true;
    } else if (a.key == "to") {
      ReadDestination(a, r.flags, r.label, r.target);
    } else {
      Error("unknown @area field '" + (a.key.empty() ? a.value : a.key) + "'");
    }
  }
  if (!placed && !unchecked) Error("@area needs rect=LEFT,TOP,RIGHT,BOTTOM or cell=COLUMN,ROW");
  // The file stores each length in one byte, so this limit holds for unchecked records too. The
  // fields are cut after the error so that lengths and contents still agree when written.
  if (r.label.size() > 255 || r.target.size() > 255 || r.caption.size() > 255) {
    Error("a field longer than 255 bytes cannot be written");
    r.label.resize(std::min<size_t>(r.label.size(), 255));
    r.target.resize(std::min<size_t>(r.target.size(), 255));
    r.caption.resize(std::min<size_t>(r.caption.size(), 255));
  }
  if (!unchecked) {
    const std::string fault = HotAreaFault(r);
    if (!fault.empty()) Error(fault);
  }
  // Must come before the move below, which takes the strings out of r. CheckLinks later follows
  // these references.
  if (r.flags & kReference) h.references.push_back({r.flags, r.label, r.target, Here()});
  h.areas.records.push_back(std::move(r));
  // records, explicitNext and origins run in parallel: the same index means the same area.
  h.explicitNext.push_back(explicitNext);
  h.origins.push_back(Here());
}

// Runs once the blocks are complete, because the continuation bytes depend on which record is last
// and the placement check needs the pictures of the build.
void Builder::FinishHotAreas() {
  for (HotAreaBlock& h : hotAreas_) {
    // Areas of a picture drawn in the same build are checked against its mode.
    for (const PictureFileBlock& p : pictures_) {
      const int mode = ModeForSize(p.raster.width, p.raster.height, 1 << p.raster.bitsPerPixel);
      // Names are compared without regard to case. Mode 0 means a size without a supported mode,
      // which gives nothing to check against.
      if (UpperCaseName(IndexFileNameFor(p.name)) != UpperCaseName(h.name) || mode == 0) continue;
      for (size_t i = 0; i < h.areas.records.size(); ++i) {
        const std::string fault = PlacementFault(h.areas.records[i], mode);
        if (!fault.empty()) WarnAt(h.origins[i], fault);
      }
    }
    if (h.areas.records.empty())
      WarnAt({h.file, h.line, 1}, "a hot-area file without areas; the viewer reads one record regardless");
    for (size_t i = 0; i < h.areas.records.size(); ++i) {
      if (h.explicitNext[i]) continue;
      // Three areas get '+', '+', '#'. ParseHotAreaFile stops at the '#', so it belongs on the
      // last record only.
      h.areas.records[i].continuation = i + 1 == h.areas.records.size() ? '#' : '+';
    }
    // The bytes are made here, after the continuation bytes are set; the origins give each record
    // its source line.
    if (OutputFile* f = Output(h.name, h.file, h.line, WriteHotAreaFile(h.areas), OutputKind::HotAreas))
      f->lines = h.origins;
  }
}

}  // namespace qordoc::building
