/*
 * Turns raw terminal input bytes into key, mouse, focus, Alt, paste and query-reply events.
 * ParseTerminalInput feeds one byte at a time to FeedByte, which hands it to the handler of the
 * current mode; finished sequences go through DispatchCsi, DispatchSs3 or FinishString, and keys
 * end up as DOS character and scan code pairs. Everything half-read lives in TerminalInputState,
 * so a sequence may be split between calls at any byte. A lone ESC cannot be told from the start
 * of a sequence by its bytes, so the caller asks TerminalInputWaiting what is pending and calls
 * TerminalInputTimedOut after a pause.
 */
#include "platform/terminal/TerminalInputParser.h"

#include "platform/terminal/TerminalKeyMap.h"

namespace qor {

namespace {

constexpr int kParameterLimit = 1000000;  // larger numbers saturate
constexpr char kPasteEnd[] = "\x1b[201~";
// Six bytes: sizeof also counts the terminating null, which never arrives from the terminal.
constexpr int kPasteEndLength = sizeof kPasteEnd - 1;

// Kitty keyboard protocol codes of the modifier keys themselves.
constexpr uint32_t kKittyLeftAlt = 57443;
constexpr uint32_t kKittyRightAlt = 57449;
// Both Alt codes lie inside this range, so KittyKey has to test for them before it drops the
// range.
constexpr uint32_t kKittyFirstModifier = 57441;
constexpr uint32_t kKittyLastModifier = 57454;  // includes ISO level 3 (AltGr) and 5 shift

enum class KeyEventType { kPress, kRepeat, kRelease };

// A key that maps to nothing on a DOS keyboard adds no event, so callers may pass on a mapping
// without testing it.
void EmitKey(std::vector<TerminalEvent>& out, DosKey key, uint8_t modifiers) {
  if (key.IsNone()) return;
  TerminalEvent e;
  e.kind = TerminalEventKind::kKey;
  e.character = key.character;
  e.scanCode = key.scanCode;
  e.modifiers = modifiers;
  out.push_back(std::move(e));
}

void EmitReply(std::vector<TerminalEvent>& out, TerminalReply reply, int value, int value2, bool flag) {
  TerminalEvent e;
  e.kind = TerminalEventKind::kReply;
  e.reply = reply;
  e.value = value;
  e.value2 = value2;
  e.flag = flag;
  out.push_back(std::move(e));
}

// --- UTF-8 ---------------------------------------------------------------

// One byte of UTF-8 (or of Latin-1 in a locale that is not UTF-8).
// kSingleByte: the byte is ASCII or a control and stands alone.
Utf8Step StepInput(TerminalInputState& s, uint8_t b, char32_t& cp) {
  if (s.latin1Input) {
    // cp is left unset for a byte that stands alone; callers use the byte itself.
    if (b < 0x80) return Utf8Step::kSingleByte;
    cp = b;
    return b >= 0xA0 ? Utf8Step::kComplete : Utf8Step::kNeedMore;  // C1 controls vanish
  }
  return StepUtf8(s.utf8, b, cp);
}

// --- sequence collection -------------------------------------------------

void BeginSequence(TerminalInputState& s, ParserMode mode) {
  // Every slot is set to -1, meaning omitted, so an empty parameter can be told from an explicit 0
  // and digits left by an earlier sequence cannot show through.
  s.mode = mode;
  s.prefix = 0;
  s.intermediate = 0;
  s.overflow = false;
  s.count = 0;
  for (int i = 0; i < kMaxParameters; ++i) {
    s.subCount[i] = 0;
    for (int j = 0; j < kMaxSubParameters; ++j) s.params[i][j] = -1;
  }
}

// True right after the introducer. It separates ESC [ M, an X10 mouse report, from a CSI sequence
// that merely ends in M, and lets a timeout recognise Alt+[ or Alt+O.
bool NothingCollected(const TerminalInputState& s) {
  return s.count == 0 && s.prefix == 0 && s.intermediate == 0 && !s.overflow;
}

void BeginString(TerminalInputState& s, char kind) {
  s.mode = ParserMode::kString;
  s.stringKind = kind;
  s.stringBytes.clear();
}

// The fallback stands in for a parameter that is absent as well as for one left empty; an explicit
// 0 is returned as 0. sub selects a colon-separated part, 0 being the main value.
int Param(const TerminalInputState& s, int i, int fallback, int sub = 0) {
  if (i >= s.count || sub >= s.subCount[i]) return fallback;
  const int v = s.params[i][sub];
  return v < 0 ? fallback : v;
}

// The event type is the second part of the modifier parameter: in CSI 97;5:3u the 5 holds the
// modifiers and the 3 means release. Terminals that send no event type thus yield presses.
KeyEventType EventType(const TerminalInputState& s, int modifierIndex) {
  switch (Param(s, modifierIndex, 1, 1)) {
    case 2: return KeyEventType::kRepeat;
    case 3: return KeyEventType::kRelease;
    default: return KeyEventType::kPress;
  }
}

void StartParameter(TerminalInputState& s) {
  if (s.count >= kMaxParameters) {
    // The rest of the sequence is still consumed up to its final byte and then dropped whole;
    // leaving the mode here would make its tail arrive as typed characters.
    s.overflow = true;
    return;
  }
  s.subCount[s.count] = 1;
  ++s.count;
}

// Parameter bytes 0x30-0x3F of CSI and SS3.
void CollectParameterByte(TerminalInputState& s, uint8_t b) {
  if (s.overflow) return;
  if (b >= '0' && b <= '9') {
    // Parameters are opened by their first digit or separator, so a sequence without any keeps
    // count at 0, which the focus reports rely on.
    if (s.count == 0) StartParameter(s);
    if (s.overflow) return;
    int& v = s.params[s.count - 1][s.subCount[s.count - 1] - 1];
    // The first digit replaces the -1 that marks an omitted value; multiplying that in would spoil
    // the number.
    if (v < 0) v = 0;
    v = v * 10 + (b - '0');
    // Clamping after each digit keeps the next step within int: at most 1000000 * 10 + 9. The
    // digits beyond are swallowed.
    if (v > kParameterLimit) v = kParameterLimit;
  } else if (b == ';') {
    // A leading separator implies an empty first parameter: in CSI ;5H count becomes 2, the first
    // value stays -1 and the second is 5.
    if (s.count == 0) StartParameter(s);
    StartParameter(s);
  } else if (b == ':') {
    if (s.count == 0) StartParameter(s);
    if (s.overflow) return;
    if (s.subCount[s.count - 1] >= kMaxSubParameters)
      s.overflow = true;
    else
      ++s.subCount[s.count - 1];
  } else {  // '<' '=' '>' '?': only as the first byte
    if (NothingCollected(s))
      s.prefix = static_cast<char>(b);
    else
      s.overflow = true;
  }
}

// --- dispatch --------------------------------------------------------------

void NamedKeyEvent(std::vector<TerminalEvent>& out, NamedKey key, uint8_t modifiers, KeyEventType type) {
  // Repeats pass as further presses, as a held key behaves on a PC.
  if (type == KeyEventType::kRelease) return;
  EmitKey(out, MapNamedKey(key, modifiers), modifiers);
}

void MouseEvent(std::vector<TerminalEvent>& out, const TerminalInputState& s, int code, int x, int y, bool release,
                bool x10) {
  TerminalEvent e;
  e.kind = TerminalEventKind::kMouse;
  // X10 reports carry cells even while pixel reporting is on, since their single-byte coordinates
  // have no pixel form.
  e.pixels = s.pixelMouse && !x10;
  e.x = x < 0 ? 0 : x;
  e.y = y < 0 ? 0 : y;
  if (code & 128) return;  // buttons 8-11: no PC button
  // The low two bits give the button, 4, 8 and 16 are Shift, Alt and Ctrl, 32 marks motion and 64
  // the wheel. Code 68 is therefore 64 + 4, wheel up with Shift.
  const int low = code & 3;
  if (code & 64) {
    if (release || low > 1) return;  // horizontal wheel: nothing to scroll
    e.action = low == 0 ? MouseAction::kWheelUp : MouseAction::kWheelDown;
  } else if (code & 32) {
    // Tested before the release case below: moving with no button held is code 35, whose low bits
    // are also 3.
    e.action = MouseAction::kMotion;
  } else if (low == 3) {
    // X10 release: the report does not say which button.
    e.action = MouseAction::kRelease;
    e.button = 3;
  } else {
    e.action = release ? MouseAction::kRelease : MouseAction::kPress;
  }
  // PC numbering puts right before middle: terminal button 2 (right) becomes 1 and 1 (middle)
  // becomes 2. 3 stands for no known button.
  static constexpr uint8_t kPcButton[4] = {0, 2, 1, 3};  // terminal: left, middle, right
  if (e.action != MouseAction::kRelease || e.button != 3) e.button = kPcButton[low];
  e.modifiers =
      static_cast<uint8_t>(((code & 4) ? kModShift : 0) | ((code & 8) ? kModAlt : 0) | ((code & 16) ? kModCtrl : 0));
  out.push_back(std::move(e));
}

// A key given by its code point and modifiers (kitty's CSI u, xterm's
// modifyOtherKeys CSI 27 ; m ; code ~ as tmux sends it).
void ModifiedKey(std::vector<TerminalEvent>& out, uint32_t code, uint8_t modifiers) {
  NamedKey named;
  if (NamedKeyForKittyCode(code, named)) {
    EmitKey(out, MapNamedKey(named, modifiers), modifiers);
    return;
  }
  if (code >= 0xE000 && code <= 0xF8FF) return;  // other functional keys (F13+, media, locks)
  char32_t cp = code;
  // The code names the unshifted key, so 97 with Shift has to become 'A' here. Only ASCII letters
  // are raised; what Shift makes of other keys depends on the layout.
  if ((modifiers & kModShift) && cp >= 'a' && cp <= 'z') cp = cp - 'a' + 'A';
  EmitKey(out, MapCharacter(cp, modifiers), modifiers);
}

void KittyKey(std::vector<TerminalEvent>& out, const TerminalInputState& s) {
  const int rawCode = Param(s, 0, 0);
  if (rawCode <= 0) return;
  const uint32_t code = static_cast<uint32_t>(rawCode);
  const KeyEventType type = EventType(s, 1);
  if (code == kKittyLeftAlt || code == kKittyRightAlt) {
    // Alt is reported both down and up, unlike the other keys, whose releases are dropped below.
    // Repeats would be further presses without a release between them.
    if (type == KeyEventType::kRepeat) return;
    TerminalEvent e;
    e.kind = type == KeyEventType::kRelease ? TerminalEventKind::kAltRelease : TerminalEventKind::kAltPress;
    out.push_back(std::move(e));
    return;
  }
  if (type == KeyEventType::kRelease) return;
  if (code >= kKittyFirstModifier && code <= kKittyLastModifier) return;
  const uint8_t modifiers = ModifiersFromParameter(Param(s, 1, 1));
  uint8_t keypad = 0;
  if (KittyKeypadCharacter(code, keypad)) {
    EmitKey(out, DosKey{keypad, 0}, modifiers);
    return;
  }
  NamedKey named;
  if (NamedKeyForKittyCode(code, named)) {
    NamedKeyEvent(out, named, modifiers, type);
    return;
  }
  // The associated text, when reported, is what the key typed (Shift and
  // the keyboard layout applied); with Alt or Ctrl the key itself counts.
  if (s.count >= 3 && !(modifiers & (kModAlt | kModCtrl))) {
    // The third parameter may hold several code points, each sent as its own key. CSI 97;2;65u
    // gives 'A' with no modifiers, because Shift is already in the text.
    for (int j = 0; j < s.subCount[2]; ++j) {
      const int cp = s.params[2][j];
      if (cp > 0) EmitKey(out, MapCharacter(static_cast<char32_t>(cp), 0), 0);
    }
    return;
  }
  ModifiedKey(out, code, modifiers);
}

// A complete CSI sequence by its prefix and final byte: keys with their
// modifiers, mouse reports, focus changes and the replies to our queries.
void DispatchCsi(TerminalInputState& s, uint8_t final, std::vector<TerminalEvent>& out) {
  // Set first so that every early return leaves the parser ready for the next byte; the start of a
  // paste overrides it below.
  s.mode = ParserMode::kGround;
  if (s.overflow) return;
  const char f = static_cast<char>(final);
  if (s.prefix == '<') {
    if ((f == 'M' || f == 'm') && s.intermediate == 0)
      MouseEvent(out, s, Param(s, 0, 0), Param(s, 1, 1) - 1, Param(s, 2, 1) - 1, f == 'm', false);
    return;
  }
  if (s.prefix == '?') {
    if (f == 'c') {
      bool sixel = false;
      // Starts at 1 because the first value is the terminal's class, not a feature: ?62;4c reports
      // 62 with sixel, while ?4c would not count as sixel.
      for (int i = 1; i < s.count; ++i) sixel = sixel || Param(s, i, 0) == 4;
      EmitReply(out, TerminalReply::kDeviceAttributes, Param(s, 0, 0), 0, sixel);
    } else if (f == 'y' && s.intermediate == '$') {
      EmitReply(out, TerminalReply::kModeReport, Param(s, 0, 0), Param(s, 1, 0), false);
    } else if (f == 'u') {
      EmitReply(out, TerminalReply::kKittyKeyboard, Param(s, 0, 0), 0, false);
    } else if (f == 'S' && s.intermediate == 0 && s.count >= 3 && Param(s, 0, 0) == 1 && Param(s, 1, -1) == 0) {
      EmitReply(out, TerminalReply::kColourRegisters, Param(s, 2, 0), 0, false);
    }
    return;
  }
  if (s.prefix != 0) return;  // DA2 and other replies we never asked for
  // '$' comes here as a final byte just from SequenceByte's rxvt shortcut, which requires that no
  // intermediate was read.
  if (s.intermediate != 0 && f != '$') return;
  const uint8_t modifiers = ModifiersFromParameter(Param(s, 1, 1));
  NamedKey key;
  uint8_t extra = 0;
  switch (f) {
    case '~': {
      const int n = Param(s, 0, 0);
      if (n == 200) {
        // From here on bytes are text until the end marker. Clearing the match position, the
        // character count and any unfinished UTF-8 keeps an earlier paste from affecting this one.
        s.mode = ParserMode::kPaste;
        s.pasteMatch = 0;
        s.pasteCharacters = 0;
        s.utf8.remaining = 0;
        return;
      }
      // The key's code is the third parameter: 27;5;105~ is Ctrl+i. The modifiers sit in the
      // second, as for other keys.
      if (n == 27 && s.count >= 3) {
        if (Param(s, 2, 0) > 0) ModifiedKey(out, static_cast<uint32_t>(Param(s, 2, 0)), modifiers);
        return;
      }
      if (NamedKeyForTilde(n, key)) NamedKeyEvent(out, key, modifiers, EventType(s, 1));
      return;
    }
    // rxvt: the key's final byte names its modifiers.
    case '$':
      if (NamedKeyForTilde(Param(s, 0, 0), key)) NamedKeyEvent(out, key, kModShift, KeyEventType::kPress);
      return;
    case '^':
      if (NamedKeyForTilde(Param(s, 0, 0), key)) NamedKeyEvent(out, key, kModCtrl, KeyEventType::kPress);
      return;
    case '@':
      if (NamedKeyForTilde(Param(s, 0, 0), key)) NamedKeyEvent(out, key, kModCtrl | kModShift, KeyEventType::kPress);
      return;
    case 'u': KittyKey(out, s); return;
    case 'I':
    case 'O':
      // Focus reports have no parameters; with parameters the final byte is looked up as a key
      // below.
      if (s.count == 0) {
        TerminalEvent e;
        e.kind = TerminalEventKind::kFocus;
        e.value = f == 'I' ? 1 : 0;
        out.push_back(std::move(e));
        return;
      }
      break;
    case 't': {
      // These replies give height before width, and the event carries width first: 6;16;8t becomes
      // value 8 and value2 16.
      const int what = Param(s, 0, 0);
      if (what == 6)
        EmitReply(out, TerminalReply::kCellPixelSize, Param(s, 2, 0), Param(s, 1, 0), false);
      else if (what == 4)
        EmitReply(out, TerminalReply::kTextAreaPixels, Param(s, 2, 0), Param(s, 1, 0), false);
      else if (what == 8)
        EmitReply(out, TerminalReply::kTextAreaCells, Param(s, 2, 0), Param(s, 1, 0), false);
      return;
    }
    default: break;
  }
  if (NamedKeyForFinal(f, key, extra)) NamedKeyEvent(out, key, modifiers | extra, EventType(s, 1));
}

void DispatchSs3(TerminalInputState& s, uint8_t final, std::vector<TerminalEvent>& out) {
  s.mode = ParserMode::kGround;
  if (s.overflow || s.prefix != 0) return;
  const char f = static_cast<char>(final);
  // SS3 has its modifiers in the first parameter, not the second as in CSI.
  uint8_t modifiers = ModifiersFromParameter(Param(s, 0, 1));
  uint8_t c = 0;
  // Keypad characters are tried before named keys, so a final byte known to both counts as the
  // keypad's.
  if (KeypadCharacterForSs3(f, c)) {
    EmitKey(out, MapControlByte(c, modifiers), modifiers);
    return;
  }
  NamedKey key;
  uint8_t extra = 0;
  if (!NamedKeyForFinal(f, key, extra)) return;
  if (f >= 'a' && f <= 'd') extra = kModCtrl;  // rxvt's Ctrl+arrows
  NamedKeyEvent(out, key, modifiers | extra, KeyEventType::kPress);
}

void FinishString(TerminalInputState& s, std::vector<TerminalEvent>& out) {
  s.mode = ParserMode::kGround;
  const std::string& t = s.stringBytes;
  // DCS strings starting with >| are the version reply and APC strings starting with G the kitty
  // graphics reply. Other strings, such as OSC, are read to their end and discarded, so none of
  // their text turns into keys.
  if (s.stringKind == 'P' && t.size() >= 2 && t[0] == '>' && t[1] == '|') {
    TerminalEvent e;
    e.kind = TerminalEventKind::kReply;
    e.reply = TerminalReply::kVersion;
    for (size_t i = 2; i < t.size(); ++i)
      if (t[i] >= 0x20 && t[i] < 0x7F) e.text += t[i];
    out.push_back(std::move(e));
  } else if (s.stringKind == '_' && !t.empty() && t[0] == 'G') {
    EmitReply(out, TerminalReply::kKittyGraphics, 0, 0, t.find(";OK") != std::string::npos);
  }
  s.stringBytes.clear();
}

void PasteContent(TerminalInputState& s, uint8_t b, std::vector<TerminalEvent>& out) {
  char32_t cp = 0;
  switch (StepInput(s, b, cp)) {
    case Utf8Step::kNeedMore: return;
    case Utf8Step::kSingleByte: cp = b; break;
    case Utf8Step::kComplete: break;
  }
  // Pasted text is text: line ends and other controls would act as keys.
  if (cp < 0x20 || cp == 0x7F) return;
  if (s.pasteCharacters >= kMaxPasteCharacters) return;
  ++s.pasteCharacters;
  // EmitKey may add nothing, and then the last event belongs to something else and must not be
  // marked as pasted.
  const size_t before = out.size();
  EmitKey(out, MapCharacter(cp, 0), 0);
  if (out.size() > before) out.back().pasted = true;
}

// Compares the input with the end marker byte by byte, holding back what matches so far.
// pasteMatch is the number of marker bytes seen and survives between calls, so the marker may
// arrive in pieces.
void PasteByte(TerminalInputState& s, uint8_t b, std::vector<TerminalEvent>& out) {
  if (static_cast<char>(b) == kPasteEnd[s.pasteMatch]) {
    if (++s.pasteMatch == kPasteEndLength) {
      s.mode = ParserMode::kGround;
      s.pasteMatch = 0;
      // Drops a character cut off by the end of the paste, which would otherwise swallow the first
      // bytes typed afterwards.
      s.utf8.remaining = 0;
    }
    return;
  }
  // A false start of the end marker was content (its ESC is dropped).
  for (int i = 1; i < s.pasteMatch; ++i) PasteContent(s, static_cast<uint8_t>(kPasteEnd[i]), out);
  // ESC occurs only at the start of the marker, so a mismatch can restart the match at this byte
  // alone. After ESC [ 2 x, the characters [, 2 and x are content; after ESC [ ESC, the second ESC
  // counts as a first match.
  s.pasteMatch = 0;
  if (b == 0x1B)
    s.pasteMatch = 1;
  else
    PasteContent(s, b, out);
}

void GroundByte(TerminalInputState& s, uint8_t b, std::vector<TerminalEvent>& out) {
  char32_t cp = 0;
  switch (StepInput(s, b, cp)) {
    case Utf8Step::kNeedMore: return;
    case Utf8Step::kComplete: EmitKey(out, MapCharacter(cp, 0), 0); return;
    case Utf8Step::kSingleByte: break;
  }
  if (b == 0x1B) {
    // No key yet: the next byte or the timeout decides whether this was the Escape key.
    s.mode = ParserMode::kEscape;
    return;
  }
  EmitKey(out, MapControlByte(b, 0), 0);
}

void EscapeByte(TerminalInputState& s, uint8_t b, std::vector<TerminalEvent>& out) {
  switch (b) {
    case '[': BeginSequence(s, ParserMode::kCsi); return;
    case 'O': BeginSequence(s, ParserMode::kSs3); return;
    case 'P':
    case '_':
    case ']':
    case 'X':
    case '^': BeginString(s, static_cast<char>(b)); return;
    case 0x1B:
      // ESC ESC: the first was a key of its own.
      EmitKey(out, MapControlByte(0x1B, 0), 0);
      return;
    default: break;
  }
  // Set before GroundByte runs, since the byte may be the first of a multi-byte character whose
  // rest must arrive in ground mode.
  s.mode = ParserMode::kGround;
  if (b >= 0x80) {
    GroundByte(s, b, out);  // Alt with a non-ASCII key: the key alone
  } else if (b >= 0x20 && b < 0x7F) {
    EmitKey(out, MapCharacter(b, kModAlt), kModAlt);
  } else if (b == 0x7F || b == 0x08 || b == 0x0D || b == 0x09) {
    EmitKey(out, MapControlByte(b, kModAlt), kModAlt);
  } else {
    // The remaining control bytes are passed on without Alt.
    EmitKey(out, MapControlByte(b, 0), 0);
  }
}

void SequenceByte(TerminalInputState& s, uint8_t b, std::vector<TerminalEvent>& out) {
  if (b >= 0x30 && b <= 0x3F) {
    CollectParameterByte(s, b);
  } else if (b >= 0x20 && b <= 0x2F) {
    // rxvt ends Shift+key with '$', which is an intermediate elsewhere.
    NamedKey key;
    // Needs exactly one parameter that names a key and no prefix. A mode report such as ?25;1$y
    // has a prefix, so its '$' is kept as an intermediate until the y.
    if (b == '$' && s.mode == ParserMode::kCsi && s.prefix == 0 && s.count == 1 && s.intermediate == 0 &&
        NamedKeyForTilde(Param(s, 0, 0), key)) {
      DispatchCsi(s, b, out);
      return;
    }
    s.intermediate = static_cast<char>(b);
  } else if (b >= 0x40 && b <= 0x7E) {
    // Checked first because [ and M have their special meaning after ESC [ alone; after ESC O an M
    // is an ordinary final byte.
    if (s.mode == ParserMode::kSs3) {
      DispatchSs3(s, b, out);
    } else if (b == '[' && NothingCollected(s)) {
      // The Linux console sends F1 to F5 as ESC [ [ A to ESC [ [ E, so one more byte has to be
      // read.
      s.mode = ParserMode::kLinuxFunction;
    } else if (b == 'M' && NothingCollected(s)) {
      s.mode = ParserMode::kX10Mouse;
      s.x10Count = 0;
    } else {
      DispatchCsi(s, b, out);
    }
  } else if (b == 0x1B) {
    s.mode = ParserMode::kEscape;  // the sequence broke off; a new one starts
  } else {
    s.mode = ParserMode::kGround;  // a control or non-ASCII byte ends it
    GroundByte(s, b, out);
  }
}

// One byte of input through the parser's modes; what it completes goes to out.
void FeedByte(TerminalInputState& s, uint8_t b, std::vector<TerminalEvent>& out) {
  switch (s.mode) {
    case ParserMode::kGround: GroundByte(s, b, out); return;
    case ParserMode::kEscape: EscapeByte(s, b, out); return;
    case ParserMode::kCsi:
    case ParserMode::kSs3: SequenceByte(s, b, out); return;
    case ParserMode::kLinuxFunction:
      s.mode = ParserMode::kGround;
      // The offset relies on kF1 to kF5 being consecutive: 'C' is 2 past 'A' and gives F3.
      if (b >= 'A' && b <= 'E')
        NamedKeyEvent(out, static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + (b - 'A')), 0, KeyEventType::kPress);
      else if (b == 0x1B)
        s.mode = ParserMode::kEscape;
      return;
    case ParserMode::kX10Mouse:
      // The three bytes are taken raw, whatever their value, since button and coordinates are
      // offset numbers and not characters.
      s.x10[s.x10Count++] = b;
      if (s.x10Count == 3) {
        s.mode = ParserMode::kGround;
        // The code is offset by 32 and the 1-based coordinates by 33 in all, so 0x20 0x21 0x21 is
        // the left button at cell 0, 0. MouseEvent finds a release from the code itself.
        MouseEvent(out, s, s.x10[0] - 32, s.x10[1] - 33, s.x10[2] - 33, false, true);
      }
      return;
    case ParserMode::kString:
      if (b == 0x1B)
        s.mode = ParserMode::kStringEscape;
      else if (b == 0x07)
        FinishString(s, out);  // BEL ends OSC in xterm's dialect
      else if (s.stringBytes.size() < kMaxStringBytes)
        s.stringBytes += static_cast<char>(b);
      return;
    case ParserMode::kStringEscape:
      if (b == '\\') {
        FinishString(s, out);
      } else {
        // ESC without '\\': the string was cut off; the ESC starts anew.
        s.stringBytes.clear();
        s.mode = ParserMode::kEscape;
        EscapeByte(s, b, out);
      }
      return;
    case ParserMode::kPaste: PasteByte(s, b, out); return;
  }
}

}  // namespace

// Events are appended to out in input order; what it already holds is kept.
void ParseTerminalInput(TerminalInputState& state, std::string_view bytes, std::vector<TerminalEvent>& out) {
  for (const char c : bytes) FeedByte(state, static_cast<uint8_t>(c), out);
}

// A lone ESC is reported apart from other unfinished input so that the caller can treat it
// differently. An open paste counts as a partial sequence, even between two complete characters.
InputWait TerminalInputWaiting(const TerminalInputState& state) {
  switch (state.mode) {
    case ParserMode::kGround: return state.utf8.remaining > 0 ? InputWait::kPartialSequence : InputWait::kNothing;
    case ParserMode::kEscape: return InputWait::kLoneEscape;
    default: return InputWait::kPartialSequence;
  }
}

// Turns what is pending into the key it must have been, if any, and drops the rest: a CSI with
// parameters but no final byte gives no event. The reset at the end also leaves paste mode.
void TerminalInputTimedOut(TerminalInputState& state, std::vector<TerminalEvent>& out) {
  // With metaSendsEscape, Alt+'[', Alt+O and the like arrive as an
  // introducer alone; only the pause tells them from a sequence.
  char introducer = 0;
  switch (state.mode) {
    case ParserMode::kEscape: EmitKey(out, MapControlByte(0x1B, 0), 0); break;
    case ParserMode::kCsi:
      if (NothingCollected(state)) introducer = '[';
      break;
    case ParserMode::kSs3:
      if (NothingCollected(state)) introducer = 'O';
      break;
    case ParserMode::kString:
      if (state.stringBytes.empty()) introducer = state.stringKind;
      break;
    default: break;
  }
  if (introducer != 0) EmitKey(out, MapCharacter(static_cast<char32_t>(introducer), kModAlt), kModAlt);
  ResetTerminalInput(state);
}

void ResetTerminalInput(TerminalInputState& state) {
  // These two describe the terminal and locale, not the sequence being read, so they outlive the
  // reset.
  const bool pixelMouse = state.pixelMouse, latin1Input = state.latin1Input;
  state = TerminalInputState{};
  state.pixelMouse = pixelMouse;
  state.latin1Input = latin1Input;
}

}  // namespace qor
