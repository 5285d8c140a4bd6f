#pragma once
// The emulated text screen on a real terminal: each frame sends only the
// cells that changed, as UTF-8 glyphs of code page 437 (or an ASCII form in
// other locales), with the fewest colour and cursor escapes it can.
#include <cstdint>
#include <string>

#include "platform/TextScreen.h"
#include "platform/terminal/ScreenPlacement.h"

namespace qor {

enum class ColourMode : uint8_t {
  kTrueColour,  // the exact VGA text-mode RGB values
  kAnsi16,      // the terminal's own 16 colours
  kMonochrome,  // as a monochrome adapter shows attributes
};

enum class GlyphSet : uint8_t {
  kUtf8,    // every byte its code page 437 glyph
  kLatin1,  // ISO 8859-1 locale: letters as Latin-1, lines and blocks as ASCII
  kLatin9,  // ISO 8859-15: the same but for the fractions Latin-9 lacks
  kAscii,   // any other locale: ASCII look-alikes, German letters spelled out
};

struct RendererOptions {
  ColourMode colours = ColourMode::kAnsi16;
  GlyphSet glyphs = GlyphSet::kUtf8;
  bool synchronizedUpdate = false;  // the terminal takes mode 2026
};

// What the terminal shows now, as far as the renderer knows it.
struct TerminalRendererState {
  RendererOptions options;
  int columns = kScreenColumns;  // the terminal's size
  int rows = kScreenRows;
  ScreenPlacement placement;  // where the screen sits on the terminal
  TextScreen shown;
  bool shownValid = false;   // false: the next frame redraws everything
  bool noticeShown = false;  // the terminal is too small and says so
  int noticeColumns = 0, noticeRows = 0;
  uint8_t noticeAttribute = 0x1F;  // the program's colours, from its top row
  // -1 where unknown.
  int cursorX = -1, cursorY = -1;
  int foreground = -1, background = -1;  // DOS colour numbers in effect
  int monoStyle = -1;                    // MonoStyle bits in effect
  int cursorVisible = -1;
  // Over a child's output on the normal screen: only cells that differ from
  // the baseline (the screen when the child ended) are drawn, nothing cleared.
  bool overlay = false;
  TextScreen baseline;
};

// Appends the bytes that bring the terminal from what it shows to screen;
// nothing when nothing changed.
void RenderTextScreen(TerminalRendererState& state, const TextScreen& screen, std::string& out);
// The terminal's content is unknown (start, resize, after a child program).
void InvalidateTerminalScreen(TerminalRendererState& state);
void SetTerminalSize(TerminalRendererState& state, int columns, int rows);
// Draws from now on over what the terminal shows (a child's output): only
// the cells that come to differ from baseline; EndOverlay redraws in full.
void BeginOverlay(TerminalRendererState& state, const TextScreen& baseline);
void EndOverlay(TerminalRendererState& state);
// Erases what was drawn over the child's output (blanks in the terminal's
// default colours), leaving the default colours in effect.
void EraseOverlay(TerminalRendererState& state, std::string& out);
// The notice of a terminal too small for the screen: what is needed, what
// there is and what to do, in the program's colours over the whole terminal.
void RenderSizeNotice(TerminalRendererState& state, std::string& out);
// The SGR sequence that sets an attribute from scratch in a colour mode.
void AppendAttribute(ColourMode mode, uint8_t attribute, std::string& out);
void ResetTerminalRenderer(TerminalRendererState& state, const RendererOptions& options);

// The bytes that draw one code page 437 byte in a glyph set.
const std::string& GlyphBytes(GlyphSet glyphs, uint8_t cp437);
// Terminal colour codes: SGR parameter for a DOS colour as foreground or background.
int AnsiForeground(int dosColour);
int AnsiBackground(int dosColour);

// How a monochrome adapter shows an attribute byte.
enum MonoStyle : uint8_t { kMonoBright = 1, kMonoUnderline = 2, kMonoReverse = 4, kMonoHidden = 8 };
uint8_t MonochromeStyle(uint8_t attribute);

}  // namespace qor
