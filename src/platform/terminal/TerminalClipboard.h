#pragma once
// Copying to the terminal's clipboard with OSC 52: the terminal (xterm with
// its selection allowed, kitty, foot, WezTerm, iTerm2, ...) puts the text
// where a paste finds it; a terminal that does not know the sequence drops
// it. Inside tmux the sequence goes through its passthrough, which tmux
// passes on when allow-passthrough is on (tmux's own set-clipboard takes the
// plain sequence as well, but not over every version and setting).
#include <string>
#include <string_view>

namespace qor {

std::string Base64(std::string_view bytes);
// ESC ] 52 ; c ; base64 BEL, or wrapped as ESC P tmux; ... ESC \ with each
// ESC inside doubled.
std::string ClipboardSequence(std::string_view utf8, bool insideTmux);

}  // namespace qor
