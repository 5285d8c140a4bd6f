/*
 * Turns a link's flags, label and target into a kind, a path and arguments; ClassifyLink cuts and
 * upper-cases the target before judging it, and ResolveLinkTarget then looks for the file by the
 * path alone.
 */
#include "document/LinkTarget.h"

#include "base/UpperCase.h"
#include "document/HypertextFormat.h"
#include "platform/machine/FileService.h"

namespace qor {

namespace {

constexpr std::string_view kExitLabel = "&Ende";

// A fixed field's text: at most size characters, up to the first NUL.
std::string_view FieldText(std::string_view field, size_t size) {
  field = field.substr(0, size);
  return field.substr(0, field.find('\0'));
}

}  // namespace

bool IsExitLabel(std::string_view label) { return FieldText(label, kLabelSize) == kExitLabel; }

std::string HeldTarget(std::string_view target) {
  std::string held(FieldText(target, kTargetSize));
  for (char& c : held) c = static_cast<char>(UpperCase(static_cast<uint8_t>(c)));
  return held;
}

// The target must not view path or arguments, since path is written before the rest is read.
void SplitTarget(std::string_view target, std::string& path, std::string& arguments) {
  const size_t blank = target.find(' ');
  path.assign(target.substr(0, blank));
  // Without this case npos + 1 would wrap to 0 and copy the whole target into arguments.
  if (blank == std::string_view::npos)
    arguments.clear();
  else
    arguments.assign(target.substr(blank + 1));
}

bool NamesPicture(std::string_view path) { return path.find(".GIF") != std::string_view::npos; }

LinkTarget ClassifyLink(uint16_t flags, std::string_view label, std::string_view target) {
  LinkTarget t;
  const bool reference = flags & kLinkReference;
  const bool same = flags & kLinkSameDocument;
  const bool program = flags & kLinkRunProgram;
  if (reference && IsExitLabel(label)) {
    t.kind = LinkKind::kExit;
    return t;
  }
  // Upper-casing comes first so that a raw "bild.gif 2" gives path "BILD.GIF", which NamesPicture
  // finds, and arguments "2".
  SplitTarget(HeldTarget(target), t.path, t.arguments);
  // A program needs its file even with kLinkSameDocument set; an anchor needs none.
  t.needsFile = reference && (program || !same);
  if (!same && NamesPicture(t.path))
    t.kind = LinkKind::kPicture;
  else if (program)
    t.kind = LinkKind::kProgram;
  else if (!same)
    t.kind = LinkKind::kText;
  else
    t.kind = LinkKind::kSameText;
  return t;
}

bool ResolveLinkTarget(const LinkTarget& target, std::string_view holderName, std::string& file) {
  return ResolveLinkedName(target.path, holderName, file);
}

}  // namespace qor
