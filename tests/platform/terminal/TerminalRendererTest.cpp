// What the renderer sends: exact bytes for small changes, and a replay of
// its output through a small terminal model that must end up showing the
// screen, cell by cell.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "base/Cp437.h"
#include "platform/terminal/TerminalRenderer.h"

namespace qor {
namespace {

// Text-mode layout: a cell is two bytes, the character at the even offset and its attribute at the
// odd one, hence the step of 2. The cursor fields of the screen keep their values.
void Fill(TextScreen& screen, uint8_t c, uint8_t attribute) {
  for (int i = 0; i < kScreenBytes; i += 2) {
    screen.cells[i] = c;
    screen.cells[i + 1] = attribute;
  }
}

// A row is 80 cells of two bytes, so 160 bytes: cell (10, 5) lies at offsets 820 and 821. There is
// no range check; x has to stay in 0..79 and y in 0..24, or the write lands in another cell or
// outside the array.
void Put(TextScreen& screen, int x, int y, uint8_t c, uint8_t attribute) {
  screen.cells[y * 160 + x * 2] = c;
  screen.cells[y * 160 + x * 2 + 1] = attribute;
}

// The string starts empty, so the result holds just what this one frame sends. What the terminal
// is believed to show lives in state, so a second call with the same state yields the difference
// to the first.
std::string Render(TerminalRendererState& state, const TextScreen& screen) {
  std::string out;
  RenderTextScreen(state, screen, out);
  return out;
}

TerminalRendererState Renderer(ColourMode colours = ColourMode::kAnsi16, GlyphSet glyphs = GlyphSet::kUtf8) {
  TerminalRendererState state;
  RendererOptions options;
  options.colours = colours;
  options.glyphs = glyphs;
  ResetTerminalRenderer(state, options);
  return state;
}

// A terminal (80 x 25 unless told) that understands what the renderer may
// send: CUP, CUF, CR, LF, SGR with 16 colours, ED 2 (in the background
// colour in effect), cursor visibility and mode 2026, UTF-8 text. Autowrap
// is off: the last column is overwritten.
struct TerminalModel {
  // The arrays have this fixed size whatever the terminal size; rows and columns select the part
  // in use, so a test with a larger terminal has to raise these limits first.
  static constexpr int kMaxRows = 60, kMaxColumns = 160;
  int rows = 25, columns = 80;
  char32_t glyph[kMaxRows][kMaxColumns];
  int fg[kMaxRows][kMaxColumns];
  int bg[kMaxRows][kMaxColumns];
  int clearedBg = -1;  // the background the last ED 2 left
  int x = 0, y = 0;
  // Colours are kept as the SGR codes themselves, not as colour numbers, so they compare directly
  // with AnsiForeground() and AnsiBackground(). 39 and 49 are the codes for the terminal's default
  // colours.
  int curFg = 39, curBg = 49;
  bool cursorVisible = true;
  bool unknownSequence = false;

  // The arguments come as columns, then rows, the reverse of the order in which the members are
  // declared.
  TerminalModel(int c = 80, int r = 25) : rows(r), columns(c) { Clear(); }
  // Resets cells but neither the cursor nor the colours in effect. No SGR code is -1, so a cell
  // that was never drawn cannot match an expected colour. That matters where the screen really
  // holds a '?': the glyph would agree, the foreground would not.
  void Clear() {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        glyph[r][c] = U'?';  // anything the renderer fails to draw shows
        fg[r][c] = bg[r][c] = -1;
      }
  }
  // Looks at glyphs alone. An ED 2 puts the '?' marks back, so a test that must rule out clearing
  // also searches the bytes for that sequence.
  bool Untouched() const {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        if (glyph[r][c] != U'?') return false;
    return true;
  }
  // Cursor, colours and cells persist between calls, so successive frames can be fed one by one as
  // a terminal would receive them. An escape sequence has to be complete within one call, because
  // the parse position is local.
  void Feed(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        i += 2;
        // Parameters run up to the first byte in 0x40..0x7E, which ends a CSI sequence. If the
        // string stops before one, the final byte read is the string's terminating null, and Csi()
        // reports an unknown sequence.
        std::string params;
        while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7E)) params += bytes[i++];
        const char final = bytes[i++];
        Csi(params, final);
      } else if (b == '\r') {
        x = 0;
        ++i;
      } else if (b == '\n') {
        // LF moves down and keeps the column, so reaching the start of the next row takes CR as
        // well.
        ++y;
        ++i;
      } else {
        // Nothing else in this branch advances i; DecodeUtf8 has to move it past the character or
        // the loop would not end. Since text is decoded as UTF-8, Latin-1 and Latin-9 output is
        // checked as raw bytes instead of through the model.
        const char32_t cp = DecodeUtf8(bytes, i);
        glyph[y][x] = cp;
        fg[y][x] = curFg;
        bg[y][x] = curBg;
        if (x < columns - 1) ++x;
      }
    }
  }
  // A missing number becomes -1, so each command can apply its own default: "6;11" gives {6, 11},
  // ";3" gives {-1, 3} and "" gives {-1}. The result has at least one element, which lets Csi()
  // read v[0] without a check.
  std::vector<int> Numbers(const std::string& p) {
    std::vector<int> v;
    int n = -1;
    for (char c : p) {
      if (c >= '0' && c <= '9')
        n = (n < 0 ? 0 : n * 10) + (c - '0');
      else if (c == ';') {
        v.push_back(n);
        n = -1;
      }
    }
    v.push_back(n);
    return v;
  }
  void Csi(const std::string& p, char final) {
    // The private modes are compared as text before Numbers() runs, because that function drops
    // the '?'.
    if (p == "?25" && (final == 'h' || final == 'l')) {
      cursorVisible = final == 'h';
      return;
    }
    // Accepted without effect: the model shows each byte at once, so there is no update to hold
    // back.
    if (p == "?2026" && (final == 'h' || final == 'l')) return;
    auto v = Numbers(p);
    switch (final) {
      case 'H':
        // CUP counts from 1, the model from 0, and a missing or zero number means 1. "\x1b[6;11H"
        // gives y 5 and x 10; a bare "\x1b[H" gives the top-left corner.
        y = (v.size() > 0 && v[0] > 0 ? v[0] : 1) - 1;
        x = (v.size() > 1 && v[1] > 0 ? v[1] : 1) - 1;
        return;
      case 'C':
        // A missing or zero count moves one column. The move stops at the last column and does not
        // go on to the next row.
        x += v[0] > 0 ? v[0] : 1;
        if (x > columns - 1) x = columns - 1;
        return;
      case 'J':
        if (v[0] == 2) {
          // Clear() sets the backgrounds to -1, so the loop with curBg has to come after it. The
          // foregrounds stay at -1 and the cursor stays where it was, so the renderer has to
          // position it itself after clearing.
          Clear();
          for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) bg[r][c] = curBg;
          clearedBg = curBg;
        }
        return;
      case 'm':
        // Codes take effect from left to right, so "0;30;47" resets first and then sets both
        // colours. Codes for bold, underline, reverse and true colour count as unknown, which
        // limits the model to output in kAnsi16 mode.
        for (size_t k = 0; k < v.size(); ++k) {
          const int n = v[k] < 0 ? 0 : v[k];
          if (n == 0) {
            curFg = 39;
            curBg = 49;
          } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97))
            curFg = n;
          else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107))
            curBg = n;
          else
            unknownSequence = true;
        }
        return;
      default: unknownSequence = true;
    }
  }
};

// The screen at (left, top) of the model.
void ExpectModelShows(const TerminalModel& model, const TextScreen& screen, const char* when, int left = 0,
                      int top = 0) {
  EXPECT_FALSE(model.unknownSequence) << when;
  // Stops after five wrong cells; a lost cursor position can spoil most of the 2000 cells and
  // would bury the first useful message.
  int wrong = 0;
  for (int r = 0; r < 25 && wrong < 5; ++r)
    for (int c = 0; c < 80 && wrong < 5; ++c) {
      const uint8_t ch = screen.cells[r * 160 + c * 2];
      const uint8_t at = screen.cells[r * 160 + c * 2 + 1];
      // A blank shows no foreground, so the renderer may write it in whatever foreground is in
      // effect. Its background still has to be right.
      const bool blank = ch == 0 || ch == ' ';
      const int mr = r + top, mc = c + left;
      // The low four bits of the attribute are the foreground, the high four the background: 0x1E
      // is foreground 14 on background 1, sent as 93 and 44.
      const bool ok = model.glyph[mr][mc] == kCp437ToUnicode[ch] && model.bg[mr][mc] == AnsiBackground(at >> 4) &&
                      (blank || model.fg[mr][mc] == AnsiForeground(at & 15));
      if (!ok) {
        ++wrong;
        ADD_FAILURE() << when << ": cell " << c << "," << r << " shows U+" << std::hex
                      << static_cast<int>(model.glyph[mr][mc]) << " fg " << std::dec << model.fg[mr][mc] << " bg "
                      << model.bg[mr][mc] << ", wanted byte " << int(ch) << " attribute " << int(at);
      }
    }
}

TEST(TerminalRenderer, ReplayedOutputShowsTheScreenThroughRandomEdits) {
  // A fixed seed makes a failing round come out the same on the next run.
  std::mt19937 random(7);
  TerminalRendererState state = Renderer();
  TerminalModel model;
  TextScreen screen;
  for (int i = 0; i < kScreenBytes; ++i) screen.cells[i] = static_cast<uint8_t>(random());
  // State and model both live on through the rounds, so a wrong belief of the renderer about
  // cursor, colour or cells shows up in a later frame even if the present one looks right.
  model.Feed(Render(state, screen));
  ExpectModelShows(model, screen, "first frame");
  for (int round = 0; round < 200; ++round) {
    // Runs, single cells, last columns, rows ends: where cursor tracking breaks.
    const int edits = 1 + static_cast<int>(random() % 12);
    for (int e = 0; e < edits; ++e) {
      const int y = static_cast<int>(random() % 25);
      int x = static_cast<int>(random() % 80);
      if (random() % 4 == 0) x = 79;
      const int run = 1 + static_cast<int>(random() % 5);
      // About a third of the runs take the attribute of the row's first cell, so that a colour
      // already on the screen returns; the others get a random one.
      const uint8_t attribute = random() % 3 == 0 ? screen.cells[y * 160 + 1] : static_cast<uint8_t>(random());
      for (int k = 0; k < run && x + k < 80; ++k) Put(screen, x + k, y, static_cast<uint8_t>(random()), attribute);
    }
    model.Feed(Render(state, screen));
    ExpectModelShows(model, screen, ("round " + std::to_string(round)).c_str());
    // Later rounds would build on a model that is already wrong and report the same damage again.
    if (HasFailure()) return;
  }
}

TEST(TerminalRenderer, UnchangedScreenSendsNothing) {
  TerminalRendererState state = Renderer();
  TextScreen screen;
  Fill(screen, 'x', 0x1E);
  EXPECT_FALSE(Render(state, screen).empty());
  EXPECT_EQ(Render(state, screen), "");
}

TEST(TerminalRenderer, SmallChangesSendFewBytes) {
  TerminalRendererState state = Renderer();
  TextScreen screen;
  Fill(screen, ' ', 0x07);
  // Brings the state up to date with a blank screen, so that the steps below measure changes and
  // not the first full frame.
  Render(state, screen);
  struct Step {
    const char* name;
    int x, y;
    uint8_t c;
    const char* expected;
  };
  // The steps depend on each other: each starts from the cursor and colours the one before left. X
  // leaves the cursor at column 11, where Y goes; Z at 13 is one blank away, and one space is
  // shorter than a move. A leaves it at column 1, hence 29 to reach column 30. The first step sets
  // a foreground because the blank screen did not need one.
  const Step steps[] = {
      {"one cell: move there, set the foreground", 10, 5, 'X', "\x1b[6;11H\x1b[37mX"},
      {"the cell right of the cursor: no move", 11, 5, 'Y', "Y"},
      {"one cell further: the blank between is rewritten", 13, 5, 'Z', " Z"},
      {"start of the next row: CR LF", 0, 6, 'A', "\r\nA"},
      {"the same row further on: a relative move", 30, 6, 'B', "\x1b[29CB"},
      {"0x1B shows as an arrow", 40, 7, 0x1B, "\x1b[8;41H\xE2\x86\x90"},
      {"0x00 shows as a blank", 41, 7, 0x00, " "},
      {"top-left corner", 0, 0, 'C', "\x1b[HC"},
  };
  for (const auto& s : steps) {
    Put(screen, s.x, s.y, s.c, 0x07);
    EXPECT_EQ(Render(state, screen), s.expected) << s.name;
  }
}

TEST(TerminalRenderer, ColoursAsTheModeAsks) {
  struct ColourCase {
    const char* name;
    ColourMode mode;
    uint8_t attribute;
    const char* sgr;
  };
  // Each sgr is the whole sequence expected for the first cell. The monochrome ones begin with 0
  // because bold, underline and reverse add up and would otherwise survive from an earlier style.
  const ColourCase cases[] = {
      {"DOS blue is ANSI 4, bright yellow is 93", ColourMode::kAnsi16, 0x1E, "\x1b[93;44m"},
      {"DOS red is ANSI 1", ColourMode::kAnsi16, 0x04, "\x1b[31;40m"},
      {"bright background, no blinking", ColourMode::kAnsi16, 0xC0, "\x1b[30;101m"},
      {"white on light grey", ColourMode::kAnsi16, 0x7F, "\x1b[97;47m"},
      {"exact VGA brown and blue", ColourMode::kTrueColour, 0x16, "\x1b[38;2;170;85;0;48;2;0;0;170m"},
      {"exact VGA white on dark grey", ColourMode::kTrueColour, 0x8F, "\x1b[38;2;255;255;255;48;2;85;85;85m"},
      {"monochrome normal", ColourMode::kMonochrome, 0x07, "\x1b[0m"},
      {"monochrome bright", ColourMode::kMonochrome, 0x0F, "\x1b[0;1m"},
      {"monochrome reverse", ColourMode::kMonochrome, 0x70, "\x1b[0;7m"},
      {"monochrome underline", ColourMode::kMonochrome, 0x01, "\x1b[0;4m"},
      {"monochrome bright underline", ColourMode::kMonochrome, 0x09, "\x1b[0;1;4m"},
  };
  for (const auto& c : cases) {
    TerminalRendererState state = Renderer(c.mode);
    TextScreen screen;
    // A visible letter, since a blank would not require the foreground to be set.
    Fill(screen, 'a', c.attribute);
    std::string out = Render(state, screen);
    // The first frame ends by hiding the cursor. These six bytes are cut off so that the last
    // check, which looks for any further escape sequence, does not find them; it is an assertion
    // because the resize relies on them being there.
    ASSERT_EQ(out.substr(out.size() - 6), "\x1b[?25l") << c.name;
    out.resize(out.size() - 6);
    EXPECT_EQ(out.substr(0, 8), "\x1b[0m\x1b[2J") << c.name;
    // The 8 bytes are reset and clear, the 3 are the move to the corner. The check after this one
    // also rules out cursor sequences between the rows.
    EXPECT_EQ(out.substr(8 + 3, std::strlen(c.sgr)), c.sgr) << c.name;  // after "\e[H"
    // One colour for the whole screen: set once.
    EXPECT_EQ(out.find("\x1b[", 8 + 3 + std::strlen(c.sgr)), std::string::npos) << c.name;
  }
}

TEST(TerminalRenderer, MonochromeHidesInvisibleAttributes) {
  TerminalRendererState state = Renderer(ColourMode::kMonochrome);
  TextScreen screen;
  Fill(screen, ' ', 0x07);
  Render(state, screen);
  Put(screen, 5, 5, 'S', 0x00);  // black on black: a monochrome adapter shows nothing
  const std::string out = Render(state, screen);
  EXPECT_EQ(out.find('S'), std::string::npos);
  // The high bit of each half makes no difference here: 0x88 is hidden like 0x00, and 0xF0 is
  // reversed like 0x70.
  EXPECT_EQ(MonochromeStyle(0x00), kMonoHidden);
  EXPECT_EQ(MonochromeStyle(0x88), kMonoHidden);
  EXPECT_EQ(MonochromeStyle(0xF0), kMonoReverse);
}

TEST(TerminalRenderer, GlyphSetsForLocales) {
  struct GlyphCase {
    GlyphSet set;
    uint8_t cp437;
    const char* bytes;
  };
  const GlyphCase cases[] = {
      {GlyphSet::kUtf8, 0xC4, "\xE2\x94\x80"},  // ─
      {GlyphSet::kUtf8, 0x84, "\xC3\xA4"},      // ä
      {GlyphSet::kUtf8, 0x01, "\xE2\x98\xBA"},  // ☺
      {GlyphSet::kUtf8, 0x00, " "},
      {GlyphSet::kUtf8, 0x7F, "\xE2\x8C\x82"},  // ⌂
      {GlyphSet::kLatin1, 0x84, "\xE4"},
      {GlyphSet::kLatin1, 0xC9, "+"},
      {GlyphSet::kLatin1, 0xAB, "\xBD"},  // ½
      {GlyphSet::kLatin9, 0x84, "\xE4"},
      {GlyphSet::kLatin9, 0xAB, "?"},  // 0xBD is œ in Latin-9
      {GlyphSet::kAscii, 0x84, "a"},
      {GlyphSet::kAscii, 0xC4, "-"},
      {GlyphSet::kAscii, 0xBA, "|"},
      {GlyphSet::kAscii, 0xDB, "#"},
      {GlyphSet::kAscii, 0x1B, "<"},
      {GlyphSet::kAscii, 0xE1, "s"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GlyphBytes(c.set, c.cp437), c.bytes) << "byte " << int(c.cp437) << " set " << int(c.set);
  // Nothing drawn is ever a raw control byte.
  for (GlyphSet set : {GlyphSet::kUtf8, GlyphSet::kLatin1, GlyphSet::kLatin9, GlyphSet::kAscii})
    for (int b = 0; b < 256; ++b)
      for (unsigned char g : GlyphBytes(set, static_cast<uint8_t>(b))) {
        // The loop variable is unsigned because the bytes of a UTF-8 sequence, 0xE2 for example,
        // would be negative in a signed char and fail this comparison.
        ASSERT_GE(g, 0x20) << "byte " << b;
        ASSERT_NE(g, 0x7F) << "byte " << b;
      }
}

// Where the locale lacks them, German letters are spelled out; the cell
// the long form takes comes from the next two blanks, so the frame behind
// them stays in its column; a full row is cut; the text cursor moves with
// its letter.
TEST(TerminalRenderer, GermanLettersSpelledOutWhereTheLocaleLacksThem) {
  auto rowText = [](const TerminalModel& m, int row) {
    std::string t;
    for (int c = 0; c < 80; ++c) AppendUtf8(t, m.glyph[row][c]);
    return t;
  };
  auto put = [](TextScreen& screen, int x, int y, const std::string& cp437) {
    for (size_t i = 0; i < cp437.size(); ++i)
      Put(screen, x + static_cast<int>(i), y, static_cast<uint8_t>(cp437[i]), 0x07);
  };
  TerminalRendererState state = Renderer(ColourMode::kAnsi16, GlyphSet::kAscii);
  TextScreen screen;
  Fill(screen, ' ', 0x07);
  // The literals are split after a hex escape when the next letter is itself a hex digit: "\xE1en"
  // would take the e into the number. This row has 28 cells and needs 31 when spelled out; the
  // three come from the 12 blanks before the frame at column 40, leaving 9.
  put(screen, 0, 3,
      "Die hei\xE1"
      "en Fl\x84"
      "chen der Men\x81s");
  Put(screen, 40, 3, 0xB3, 0x07);
  // The second letter follows the case of the letter after it: "AE" before a capital R, "Ae"
  // before a small one.
  put(screen, 0, 4,
      "\x8ERGER \x8Erger \x99l \x9A"
      "bel");
  // The last letter stands in column 79 with no blanks in the row to give up, so just the first
  // half of "ae" fits.
  put(screen, 0, 5, std::string(79, 'x') + "\x84");
  put(screen, 0, 6,
      "Gr\x94\xE1"
      "e");
  screen.cursorVisible = true;
  // Column 4 is the final e. The two letters before it each grow by one cell, so the cursor has to
  // appear at column 6.
  screen.cursorX = 4;
  screen.cursorY = 6;
  TerminalModel model;
  model.Feed(Render(state, screen));
  EXPECT_EQ(rowText(model, 3).substr(0, 41), "Die heissen Flaechen der Menues         |");
  EXPECT_EQ(rowText(model, 4).substr(0, 22), "AERGER Aerger Oel Uebe");
  EXPECT_EQ(rowText(model, 5), std::string(79, 'x') + "a") << "cut at the row's end";
  EXPECT_EQ(rowText(model, 6).substr(0, 8), "Groesse ");
  EXPECT_EQ(model.x, 6) << "the cursor stays on the e";
  EXPECT_EQ(model.y, 6);
  // An edit in the row redraws it as spelled; nothing else is sent.
  Put(screen, 8, 3, 'E', 0x07);
  const std::string edit = Render(state, screen);
  model.Feed(edit);
  EXPECT_EQ(rowText(model, 3).substr(0, 41), "Die heissEn Flaechen der Menues         |");
  // Half a row at most: the edit must not resend all 80 cells just because the row contains
  // spelled-out letters.
  EXPECT_LT(edit.size(), 40u);
  // Latin-9 has ä but not ½.
  TerminalRendererState latin9 = Renderer(ColourMode::kAnsi16, GlyphSet::kLatin9);
  TextScreen fraction;
  Fill(fraction, ' ', 0x07);
  put(fraction, 0, 0, "\xAB kg K\x84se");
  // The a umlaut goes out as the single byte 0xE4, while the fraction is spelled with three
  // characters.
  const std::string bytes = Render(latin9, fraction);
  EXPECT_NE(bytes.find("1/2 kg K\xE4se"), std::string::npos);
}

TEST(TerminalRenderer, SynchronizedUpdateWrapsOnlyFramesWithOutput) {
  TerminalRendererState state = Renderer();
  state.options.synchronizedUpdate = true;
  TextScreen screen;
  const std::string first = Render(state, screen);
  EXPECT_EQ(first.substr(0, 8), "\x1b[?2026h");
  EXPECT_EQ(first.substr(first.size() - 8), "\x1b[?2026l");
  // A frame without changes must not send the pair of mode switches around nothing.
  EXPECT_EQ(Render(state, screen), "");
}

TEST(TerminalRenderer, TooSmallTerminalShowsNoticeUntilResized) {
  TerminalRendererState state = Renderer();
  TextScreen screen;
  Fill(screen, 'Q', 0x07);
  // One row short of the 25 needed is enough to bring up the notice.
  SetTerminalSize(state, 80, 24);
  const std::string notice = Render(state, screen);
  EXPECT_NE(notice.find("Das Terminal ist zu klein."), std::string::npos);
  EXPECT_NE(notice.find("N\xC3\xB6tig sind 80 x 25 Zeichen,"), std::string::npos);
  EXPECT_NE(notice.find("jetzt sind es 80 x 24."), std::string::npos);
  EXPECT_EQ(notice.find('Q'), std::string::npos);
  // Changed while the notice covers the terminal: nothing may be sent now, but the R has to appear
  // once there is room again.
  Put(screen, 0, 0, 'R', 0x07);
  EXPECT_EQ(Render(state, screen), "") << "the program runs on underneath, nothing is drawn";
  SetTerminalSize(state, 100, 30);
  // A fresh model full of '?' proves that the resize leads to a complete redraw. The offsets are
  // half the spare space: (100 - 80) / 2 = 10 columns and (30 - 25) / 2 = 2 rows.
  TerminalModel model(100, 30);
  model.Feed(Render(state, screen));
  ExpectModelShows(model, screen, "after the resize", 10, 2);
}

// The notice says what to do, in the colours of the program's top row (or,
// where that row would hide text, white on blue), over the whole terminal.
TEST(TerminalRenderer, TheNoticeSaysWhatToDoInTheProgramsColours) {
  struct NoticeCase {
    uint8_t topRow;
    const char* sgr;
  };
  // The colours have to come before the ED 2, since clearing fills the terminal with the
  // background in effect. 0x4E gives 93 on 41; 0x00 would be black on black and takes the
  // fallback.
  const NoticeCase cases[] = {
      {0x70, "\x1b[0;30;47m\x1b[2J"}, {0x4E, "\x1b[0;93;41m\x1b[2J"}, {0x00, "\x1b[0;97;44m\x1b[2J"}};
  for (const auto& c : cases) {
    TerminalRendererState state = Renderer();
    TextScreen screen;
    Fill(screen, ' ', c.topRow);
    SetTerminalSize(state, 60, 20);
    const std::string notice = Render(state, screen);
    EXPECT_EQ(notice.find(c.sgr), 0u) << int(c.topRow) << ": " << notice;
    EXPECT_NE(notice.find("Bitte das Fenster vergr\xC3\xB6\xC3\x9F"
                          "ern,"),
              std::string::npos);
    EXPECT_NE(notice.find("xterm -geometry 80x25"), std::string::npos);
    EXPECT_NE(notice.find("jetzt sind es 60 x 20."), std::string::npos);
  }
}

// A larger terminal shows the screen in its middle with black around it,
// also through a run of small edits (a CR would go to the wrong column).
TEST(TerminalRenderer, ALargerTerminalShowsTheScreenCentredOnBlack) {
  struct SizeCase {
    int columns, rows, left, top;
  };
  // An odd remainder goes to the right and the bottom: 81 x 26 still starts at (0, 0), and 40 rows
  // leave 15 spare, 7 of them above.
  const SizeCase cases[] = {{80, 25, 0, 0}, {81, 26, 0, 0}, {100, 30, 10, 2}, {120, 40, 20, 7}, {80, 40, 0, 7}};
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.columns) + " x " + std::to_string(c.rows);
    // Seeded anew for each size, so every size gets the same edits.
    std::mt19937 random(11);
    TerminalRendererState state = Renderer();
    SetTerminalSize(state, c.columns, c.rows);
    TerminalModel model(c.columns, c.rows);
    TextScreen screen;
    Fill(screen, ' ', 0x17);
    model.Feed(Render(state, screen));
    ExpectModelShows(model, screen, name.c_str(), c.left, c.top);
    if (c.columns > 80 || c.rows > 25) {
      EXPECT_EQ(model.clearedBg, AnsiBackground(0)) << name;
      // The bottom-right corner lies outside the screen in each of the larger sizes. The top-left
      // one belongs to it when both offsets are 0, as with 81 x 26, and then shows the blue of
      // 0x17.
      EXPECT_EQ(model.bg[c.rows - 1][c.columns - 1], AnsiBackground(0)) << name;
      EXPECT_EQ(model.bg[0][0], c.top == 0 && c.left == 0 ? AnsiBackground(1) : AnsiBackground(0)) << name;
    }
    for (int round = 0; round < 50 && !HasFailure(); ++round) {
      // About a third of the edits go to column 0, the place where a CR is tempting but ends at
      // the terminal's left edge instead of the screen's.
      const int y = static_cast<int>(random() % 25), x = random() % 3 == 0 ? 0 : static_cast<int>(random() % 80);
      Put(screen, x, y, static_cast<uint8_t>('A' + round % 26), static_cast<uint8_t>(random()));
      model.Feed(Render(state, screen));
      ExpectModelShows(model, screen, (name + " round " + std::to_string(round)).c_str(), c.left, c.top);
    }
  }
}

// Over a child's output only the cells that differ from the screen as it
// was when the child ended are drawn: no clearing, no rewritten cell
// between two changed ones; a resize draws them again; the end of the
// overlay redraws everything.
TEST(TerminalRenderer, OverAChildsOutputOnlyTheBoxIsDrawn) {
  TerminalRendererState state = Renderer();
  TextScreen screen;
  Fill(screen, ' ', 0x07);
  // The screen passed here is the baseline for comparison. The terminal itself shows the child's
  // text, which the renderer does not know.
  BeginOverlay(state, screen);
  TerminalModel model;
  model.Feed(Render(state, screen));
  EXPECT_TRUE(model.Untouched()) << "nothing changed, nothing drawn";
  for (int x = 30; x < 50; ++x) Put(screen, x, 12, 'B', 0x4F);
  // Two cells with an unchanged gap at columns 31 and 32. Elsewhere a short gap may be rewritten,
  // but here that would put blanks over the child's text, so the cursor has to jump.
  Put(screen, 30, 13, 'C', 0x4F);
  Put(screen, 33, 13, 'D', 0x4F);
  const std::string box = Render(state, screen);
  model.Feed(box);
  EXPECT_EQ(box.find("\x1b[2J"), std::string::npos);
  int drawn = 0;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) drawn += model.glyph[r][c] != U'?';
  // 20 cells in row 12 and 2 in row 13.
  EXPECT_EQ(drawn, 22) << "the box's cells and no others";
  EXPECT_EQ(model.glyph[12][30], U'B');
  EXPECT_EQ(model.glyph[13][33], U'D');
  EXPECT_EQ(model.bg[13][33], AnsiBackground(4));
  // The size is the same as before, yet the call has to make the next frame draw the box again.
  SetTerminalSize(state, 80, 25);  // a resize while the box is up
  const std::string again = Render(state, screen);
  EXPECT_EQ(again.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(again.find('D'), std::string::npos);
  // Dismissed, the box leaves blanks in the terminal's own colours, and
  // those colours in effect for whoever writes next; nothing else is drawn.
  model.Feed(again);
  std::string erase;
  // Called while the overlay is still active, before EndOverlay(), because it needs to know which
  // cells the box covered.
  EraseOverlay(state, erase);
  model.Feed(erase);
  EXPECT_EQ(erase.find("\x1b[2J"), std::string::npos);
  for (int x = 30; x < 50; ++x) {
    EXPECT_EQ(model.glyph[12][x], U' ') << x;
    EXPECT_EQ(model.bg[12][x], 49) << x;
  }
  EXPECT_EQ(model.glyph[13][31], U'?') << "a cell the box never covered stays the child's";
  EXPECT_EQ(model.curFg, 39);
  EXPECT_EQ(model.curBg, 49);
  EndOverlay(state);
  // The screen still contains the box, and the terminal has had it erased. A new model shows that
  // ending the overlay redraws all cells, not just those that differ from the baseline.
  TerminalModel whole;
  whole.Feed(Render(state, screen));
  ExpectModelShows(whole, screen, "after the overlay");
}

TEST(TerminalRenderer, HardwareCursorFollowsTheScreen) {
  TerminalRendererState state = Renderer();
  TextScreen screen;
  std::string out = Render(state, screen);
  EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);
  screen.cursorVisible = true;
  screen.cursorX = 4;
  screen.cursorY = 2;
  // The zero-based position (4, 2) becomes row 3, column 5. The move comes before the cursor is
  // shown, so it does not flash at its old place.
  EXPECT_EQ(Render(state, screen), "\x1b[3;5H\x1b[?25h");
  EXPECT_EQ(Render(state, screen), "");
  screen.cursorVisible = false;
  // Hiding needs no move, as the position of an invisible cursor does not matter.
  EXPECT_EQ(Render(state, screen), "\x1b[?25l");
}

TEST(TerminalRenderer, InvalidatedScreenIsRedrawnInFull) {
  TerminalRendererState state = Renderer();
  TextScreen screen;
  Fill(screen, 'w', 0x07);
  const std::string first = Render(state, screen);
  InvalidateTerminalScreen(state);
  // Byte for byte the first frame again, including colour reset, clearing and hiding the cursor:
  // after invalidation nothing about the terminal may be taken as known.
  EXPECT_EQ(Render(state, screen), first);
}

}  // namespace
}  // namespace qor
