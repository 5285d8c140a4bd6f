#pragma once
// What a reference leads to, and the file it opens: the one rule that the
// viewer's navigation and qordoc's build, check and export follow.
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

enum class LinkKind : uint8_t {
  kExit,      // the label "&Ende": the program asks whether to end
  kSameText,  // an anchor of the text holding the link
  kText,      // another text, at an anchor or from its first line
  kPicture,   // a GIF picture with its hot areas
  kProgram,   // a program run with its arguments
};

struct LinkTarget {
  LinkKind kind = LinkKind::kSameText;
  std::string path;       // the target up to its first blank, upper-cased
  std::string arguments;  // what follows that blank
  // The path must name an existing file before the link is followed.
  bool needsFile = false;
};

// The label of the exit link, exactly "&Ende" (case counts).
bool IsExitLabel(std::string_view label);
// A target as a link holds it: the first 51 characters up to a NUL,
// upper-cased (the loader's rule; a hot area's target is held the same way).
std::string HeldTarget(std::string_view target);
// The path up to the first blank; the arguments after it.
void SplitTarget(std::string_view target, std::string& path, std::string& arguments);
// A path that names a picture: it contains ".GIF" (the target is upper-cased).
bool NamesPicture(std::string_view path);

// Classifies a link from its flags, label and target (raw or held). The exit
// label counts only on a reference; a picture wins over a program run.
LinkTarget ClassifyLink(uint16_t flags, std::string_view label, std::string_view target);

// The name that opens the target's file: its path from the current directory,
// else seen from the directory of holderName (the text or picture holding the
// link). False, with file set to the path, when neither names a file.
bool ResolveLinkTarget(const LinkTarget& target, std::string_view holderName, std::string& file);

}  // namespace qor
