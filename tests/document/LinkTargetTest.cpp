// What a link leads to, from its flags, label and target.
#include "document/LinkTarget.h"

#include <gtest/gtest.h>

#include <string>

#include "document/HypertextFormat.h"

namespace qor {
namespace {

// Runs ClassifyLink over a table of flags, labels and targets and compares the kind, path,
// arguments and need for a file. Several rows fix which rule wins when two apply, and the pairs
// give no single ranking: a picture beats a program run, a program run beats this text, and this
// text beats a picture. Reordering the checks in ClassifyLink can therefore break one pair while
// the others still hold.
constexpr uint16_t kRef = kLinkReference, kSame = kLinkSameDocument, kRun = kLinkRunProgram;

struct Case {
  const char* what;
  uint16_t flags;
  // Strings with a length, not C strings, so that a row can carry bytes behind a NUL, as
  // "&Ende\0xy" with its 8 bytes does.
  std::string label, target;
  LinkKind kind;
  std::string path, arguments;
  bool needsFile;
};

TEST(LinkTargetTest, KindPathArgumentsAndWhetherTheFileMustExist) {
  // The longest target has 52 characters: the Q, its 51st, is kept and the R is lost. In the
  // umlaut row byte 0x84 must become 0x8E, which upper-casing a to z alone would not do.
  const Case cases[] = {
      {"a text", kRef, "Anker", "kapitel.zxt", LinkKind::kText, "KAPITEL.ZXT", "", true},
      {"an anchor of this text", kRef | kSame, "Anker", "", LinkKind::kSameText, "", "", false},
      {"a picture, found by .GIF once upper-cased", kRef, "", "bilder\\plan.gif", LinkKind::kPicture,
       "BILDER\\PLAN.GIF", "", true},
      {".GIF anywhere in the path", kRef, "", "A.GIFS\\X.ZXT", LinkKind::kPicture, "A.GIFS\\X.ZXT", "", true},
      {"a picture wins over a program run", kRef | kRun, "", "PLAN.GIF", LinkKind::kPicture, "PLAN.GIF", "", true},
      {"but not in this text", kRef | kSame, "", "PLAN.GIF", LinkKind::kSameText, "PLAN.GIF", "", false},
      {"a program with arguments", kRef | kRun, "", "prog.bat arg1 Arg2", LinkKind::kProgram, "PROG.BAT", "ARG1 ARG2",
       true},
      {"a program in this text still needs its file", kRef | kRun | kSame, "", "PROG.BAT", LinkKind::kProgram,
       "PROG.BAT", "", true},
      {"the exit label", kRef, "&Ende", "TEXT.ZXT", LinkKind::kExit, "", "", false},
      {"the exit label in its field", kRef, std::string("&Ende\0xy", 8), "", LinkKind::kExit, "", "", false},
      {"a lower-case e is an ordinary label", kRef, "&ende", "TEXT.ZXT", LinkKind::kText, "TEXT.ZXT", "", true},
      {"an anchor named &Ende", kSame, "&Ende", "", LinkKind::kSameText, "", "", false},
      {"an anchor's target need not exist", 0, "", "TEXT.ZXT", LinkKind::kText, "TEXT.ZXT", "", false},
      {"the target ends at a NUL", kRef, "", std::string("A.ZXT\0B", 7), LinkKind::kText, "A.ZXT", "", true},
      {"only 51 characters are held", kRef | kRun, "", std::string(50, 'P') + "QR", LinkKind::kProgram,
       std::string(50, 'P') + "Q", "", true},
      {"umlauts upper-cased", kRef, "", "\x84rger.zxt", LinkKind::kText,
       "\x8E"
       "RGER.ZXT",
       "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LinkTarget t = ClassifyLink(c.flags, c.label, c.target);
    EXPECT_EQ(t.kind, c.kind);
    // For an exit only the kind counts; the path, arguments and needsFile in those rows are
    // fillers that are not compared.
    if (c.kind == LinkKind::kExit) continue;
    EXPECT_EQ(t.path, c.path);
    EXPECT_EQ(t.arguments, c.arguments);
    EXPECT_EQ(t.needsFile, c.needsFile);
  }
}

}  // namespace
}  // namespace qor
