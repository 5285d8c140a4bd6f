// A document outside the current directory, started as "qor handbuch/HAUPT.ZXT"
// from the directory above it: its links to texts, pictures and programs are
// found beside the text holding them (a hot area's beside its picture), the
// current directory still first; going back reloads the very file left.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/LocaleEncoding.h"
#include "document/Document.h"
#include "document/Loader.h"
#include "pictures/CoverWindow.h"
#include "pictures/GifBuilder.h"
#include "pictures/GraphicsModes.h"
#include "pictures/HotAreaBuilder.h"
#include "pictures/PictureViewer.h"
#include "platform/Machine.h"
#include "platform/machine/GraphicsLibrary.h"
#include "screen/Input.h"
#include "settings/Settings.h"
#include "shell/Navigation.h"
#include "support/IndexBuilder.h"
#include "support/MemoryProcessRunner.h"
#include "support/ProgramHarness.h"

namespace qor::test {
namespace {

// Link flags as the index stores them: 0x0001 marks a reference, and a program adds 0x0004 to it.
// An anchor has the flags 0, as "Mitte" in KAP.QDA below.
constexpr uint16_t kReference = 0x0001, kProgram = 0x0005;

std::string FirstLine() {
  const Line* l = TheDocument().firstLine;
  return l ? std::string(l->text, strnlen(l->text, kLineCells)) : "<none>";
}

// The document set, the machine and the process double of one run.
struct Scene {
  // The members are built before this body runs, so the harness is already in place when files are
  // added and the adapter is set. The adapter type must be set before DetectAdapter() looks for
  // it, otherwise the picture test has no VGA to draw on.
  Scene() {
    SetGraphicsAdapter(AdapterType::kVga);
    DetectAdapter();
    OpenCoverWindow();
    SetMousePresent(true);
    InstallProcessRunner(&runner);
    // One reference per line: a text, a picture, a program, a text that
    // also lies in the current directory, a text that lies nowhere.
    program.files.AddFile("/handbuch/HAUPT.ZXT", "Kapitel\r\nPlan\r\nWerkzeug\r\nDoppelt\r\nFehlt\r\n");
    // One group per text line, in the order of the lines. The last two numbers of a link are its
    // column and the distance to its last cell, so "Kapitel" with 7 letters has 0 and 6. The byte
    // 0x84 in the program's argument is "ä" in code page 437.
    program.files.AddFile("/handbuch/HAUPT.QDA", IndexBuilder()
                                                     .Group(0)
                                                     .Link(kReference, "Mitte", "kap.zxt", 0, 6)
                                                     .End()
                                                     .Group(0)
                                                     .Link(kReference, "", "bilder\\plan.gif", 0, 3)
                                                     .End()
                                                     .Group(0)
                                                     .Link(kProgram, "", "werkzeug.sh g\x84rtner", 0, 7)
                                                     .End()
                                                     .Group(0)
                                                     .Link(kReference, "", "doppelt.zxt", 0, 6)
                                                     .End()
                                                     .Group(0)
                                                     .Link(kReference, "", "fehlt.zxt", 0, 4)
                                                     .End()
                                                     .bytes);
    // On disk in other cases than the links spell them.
    program.files.AddFile("/handbuch/Kap.zxt", "Kapitel eins\r\nMitte des Kapitels\r\n");
    program.files.AddFile("/handbuch/KAP.QDA",
                          IndexBuilder().Group(0).End().Group(0).Link(0, "Mitte", "", 0, 4).End().bytes);
    program.files.AddFile("/handbuch/werkzeug.sh", "echo\n");
    program.files.AddFile("/handbuch/doppelt.zxt", "Doppelt im Handbuch\r\n");
    program.files.AddFile("/DOPPELT.ZXT", "Doppelt im aktuellen Verzeichnis\r\n");
    // The main text's name in the current directory: going back must not read it.
    program.files.AddFile("/HAUPT.ZXT", "Falscher Haupttext\r\n");
    GifShape shape;
    const Bytes gif = MakeGif(shape, Pattern(640, 480, 16));
    program.files.AddFile("/handbuch/bilder/PLAN.GIF", std::vector<uint8_t>(gif.begin(), gif.end()));
    // A single area over the whole picture, 0 to 639 by 0 to 479. Its target is looked up beside
    // the picture, where the file is spelled in lower case.
    const Bytes areas = HotAreaFile({PixelArea(0, 0, 639, 479, "ANHANG.ZXT")});
    program.files.AddFile("/handbuch/bilder/plan.qda", std::vector<uint8_t>(areas.begin(), areas.end()));
    program.files.AddFile("/handbuch/bilder/anhang.zxt", "Anhang zum Plan\r\n");
  }
  // The runner is a member and dies after this body, so it is uninstalled first. The charset is
  // global and would otherwise carry over from the ISO-8859-1 case into later tests.
  ~Scene() {
    InstallProcessRunner(nullptr);
    SetLocaleCharset("UTF-8");
  }
  // Moves the selection on by tabs and follows the link.
  void Follow(int tabs) {
    // This only queues input; nothing happens until Run() plays the script. The first link of a
    // page is already selected by the time the keys arrive, so Follow(0) takes the first reference
    // and Follow(2) the third.
    program.console.Idle(2);
    for (int i = 0; i < tabs; ++i) program.console.Key(kKeyTab);
    program.console.Key(kKeyEnter);
    program.console.Idle(2);
  }
  // Returns false when the script runs out while the program is still going, which is how the
  // tests here finish.
  bool Run() { return program.Run({"handbuch/HAUPT.ZXT"}); }
  ProgramHarness program;
  MemoryProcessRunner runner;
};

TEST(DocumentDirectory, ATextLinkIsFoundBesideItsTextAndGoingBackReloadsThatText) {
  Scene scene;
  auto& c = scene.program.console;
  c.Idle(2);
  c.Check([] {
    EXPECT_EQ(TheLoaderState().textFileName, "handbuch/HAUPT.ZXT");
    EXPECT_EQ(TheLoaderState().indexFileName, "handbuch/HAUPT.QDA");
    EXPECT_EQ(FirstLine(), "Kapitel");
  });
  scene.Follow(0);
  c.Check([&] {
    // The target is upper-cased on loading while the directory in front of it keeps its spelling.
    // The file itself is called Kap.zxt, so finding it must not depend on case.
    EXPECT_EQ(TheLoaderState().textFileName, "handbuch/KAP.ZXT");
    EXPECT_EQ(TheLoaderState().indexFileName, "handbuch/KAP.QDA");
    EXPECT_EQ(TheNavigationState().levelDepth, 1);
    EXPECT_STREQ(TheDocument().topLine->text, "Mitte des Kapitels") << "the anchor of the index beside it";
    EXPECT_FALSE(scene.program.ScreenContains("Datei nicht gefunden")) << scene.program.ScreenDump();
  });
  c.Key(kKeyEsc);
  c.Idle(2);
  c.Check([] {
    EXPECT_EQ(TheNavigationState().levelDepth, 0);
    EXPECT_EQ(TheLoaderState().textFileName, "handbuch/HAUPT.ZXT");
    EXPECT_EQ(FirstLine(), "Kapitel") << "not the HAUPT.ZXT of the current directory";
  });
  EXPECT_FALSE(scene.Run());
  EXPECT_TRUE(c.ScriptDone());
}

TEST(DocumentDirectory, TheCurrentDirectoryComesFirstAndAMissingFileIsReported) {
  Scene scene;
  auto& c = scene.program.console;
  bool reported = false;
  // Four tabs lead from the first reference to the fifth, whose target lies in neither directory.
  scene.Follow(4);
  // Runs while the message box is waiting. The result is kept in a variable and tested after the
  // run, so a check that was never reached fails the test too.
  c.Check([&] { reported = scene.program.ScreenContains("Datei nicht gefunden"); });
  c.Key(kKeyEnter);
  c.Idle(2);
  c.Check([] {
    EXPECT_EQ(TheNavigationState().levelDepth, 0);
    EXPECT_EQ(TheLoaderState().textFileName, "handbuch/HAUPT.ZXT");
  });
  scene.Follow(4);  // from the fifth reference round to the fourth
  c.Check([] {
    // The name has no "handbuch/" in front, so this is the copy in the current directory, although
    // another one lies beside the text.
    EXPECT_EQ(TheLoaderState().textFileName, "DOPPELT.ZXT");
    EXPECT_EQ(FirstLine(), "Doppelt im aktuellen Verzeichnis");
  });
  EXPECT_FALSE(scene.Run());
  EXPECT_TRUE(reported) << "a name found in neither directory";
  EXPECT_TRUE(c.ScriptDone());
}

TEST(DocumentDirectory, AHotAreaIsFoundBesideItsPicture) {
  Scene scene;
  auto& c = scene.program.console;
  scene.Follow(1);
  c.Check([] {
    // Inside a lambda ASSERT_TRUE leaves just the lambda; the queued script goes on regardless.
    ASSERT_TRUE(ThePictureState().pictureActive);
    // The name joins the text's directory, with its slash, to the upper-cased link target, which
    // keeps the backslash from the index.
    EXPECT_STREQ(ThePictureState().pictureFileName, "handbuch/BILDER\\PLAN.GIF");
    EXPECT_STREQ(ThePictureState().hotAreaFileName, "handbuch/BILDER\\PLAN.QDA");
    EXPECT_TRUE(ThePictureState().hotAreasLoaded);
  });
  c.Key(kKeyEnter);  // the one area
  c.Idle(2);
  c.Check([] {
    EXPECT_FALSE(ThePictureState().pictureActive);
    // The directory comes from the picture, not from the main text: handbuch/ANHANG.ZXT does not
    // exist.
    EXPECT_EQ(TheLoaderState().textFileName, "handbuch/BILDER\\ANHANG.ZXT");
    EXPECT_EQ(FirstLine(), "Anhang zum Plan");
    // The picture is the first level and the text behind its area the second, so two ESC keys are
    // needed to reach the main text again.
    EXPECT_EQ(TheNavigationState().levelDepth, 2);
  });
  c.Key(kKeyEsc);
  c.Idle(2);
  c.Check([] {
    EXPECT_TRUE(ThePictureState().pictureActive) << "the picture is read again from its directory";
    EXPECT_STREQ(ThePictureState().pictureFileName, "handbuch/BILDER\\PLAN.GIF");
  });
  c.Key(kKeyEsc);
  c.Idle(2);
  c.Check([] {
    EXPECT_FALSE(ThePictureState().pictureActive);
    EXPECT_EQ(FirstLine(), "Kapitel");
  });
  EXPECT_FALSE(scene.Run());
  EXPECT_TRUE(c.ScriptDone());
}

TEST(DocumentDirectory, AProgramBesideItsTextGetsItsArgumentsInTheLocalesEncoding) {
  struct Case {
    const char* charset;
    std::string argument;  // "GÄRTNER": the target is upper-cased on loading
  };
  // The same letter "Ä" as each locale writes it: two bytes, C3 84, in UTF-8 and the single byte
  // C4 in ISO-8859-1.
  const std::vector<Case> cases = {{"UTF-8", "G\xC3\x84RTNER"}, {"ISO-8859-1", "G\xC4RTNER"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.charset);
    Scene scene;
    SetLocaleCharset(k.charset);
    scene.Follow(2);
    scene.program.console.Key(kKeyEnter);  // "Das Programm wurde beendet"
    scene.program.console.Idle(2);
    scene.program.console.Check([] {
      EXPECT_EQ(TheNavigationState().levelDepth, 0);
      EXPECT_EQ(FirstLine(), "Kapitel");
    });
    EXPECT_FALSE(scene.Run());
    // An assertion and not an expectation, because the next line reads runs[0].
    ASSERT_EQ(scene.runner.runs.size(), 1u);
    // The program is started under the name it has on disk, not the upper-cased target, and its
    // argument arrives as a separate element.
    EXPECT_EQ(scene.runner.runs[0], (std::vector<std::string>{"/handbuch/werkzeug.sh", k.argument}));
  }
}

TEST(DocumentDirectory, TheSettingsFileIsReadFromTheCurrentDirectoryOnly) {
  struct Case {
    const char* where;
    bool leftHanded;
  };
  // The second file lies beside the text, where a link target would be found. It must be ignored,
  // which leaves leftHandedMouse at its default, false.
  const std::vector<Case> cases = {{"/QOR.SET", true}, {"/handbuch/QOR.SET", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.where);
    Scene scene;
    std::string settings = "Q\x02TTTF";  // left-handed mouse, ...
    // Two header bytes, four flags and a 51-byte title make 57 bytes; the zeros stand for an empty
    // title.
    settings.resize(57, '\0');
    scene.program.files.AddFile(k.where, settings);
    scene.program.console.Idle(2);
    scene.program.console.Check([&] {
      EXPECT_EQ(TheLoaderState().textFileName, "handbuch/HAUPT.ZXT");
      EXPECT_EQ(TheSettings().leftHandedMouse, k.leftHanded);
    });
    EXPECT_FALSE(scene.Run());
  }
}

}  // namespace
}  // namespace qor::test
