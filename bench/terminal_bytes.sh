#!/usr/bin/env bash
# Bytes sent to the terminal: start-up screen and a few changed cells, beside a naive full redraw;
# then each demo picture's bytes beside their peers on the same pixels: the kitty payload (PNG)
# beside libpng's palette PNG at its fastest settings, the sixel image beside img2sixel's
# (libsixel; skipped where libsixel-bin is missing), and one crosshair step in each method, and
# in sixel on the terminal's last row.
set -euo pipefail
build="$(cd "${1:?build directory}" && pwd)"
"$build/bench_terminal_bytes"
if [[ ! -x "$build/bench_picture_bytes" || ! -f "$build/demo/KARTE.GIF" ]]; then
  echo "  pictures skipped: bench_picture_bytes or the demo was not built"
  exit 0
fi
sixel_bytes() {
  if command -v img2sixel >/dev/null; then img2sixel "$@" | wc -c; else echo "-"; fi
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b + 0 > 0) printf "%.2f", a / b; else printf "-"}'; }
for name in KARTE SCHIRM STREIFEN PALETTE; do
  gif="$build/demo/$name.GIF"
  read -r _ w h colours png libpng sixel sixel16 step steptall kitty blocks lastxterm last8452 lastplain < <("$build/bench_picture_bytes" "$gif")
  peer=$(sixel_bytes "$gif")
  peer16=$(sixel_bytes -p 16 "$gif")
  printf "  %-8s %dx%d, %d colours\n" "$name" "$w" "$h" "$colours"
  printf "    kitty PNG %6d bytes   libpng palette PNG, fastest: %6d   ratio %s\n" "$png" "$libpng" "$(ratio "$png" "$libpng")"
  printf "    sixel     %6d bytes   img2sixel: %6s   ratio %s;  16 registers %6d   img2sixel -p 16: %6s   ratio %s\n" \
    "$sixel" "$peer" "$(ratio "$sixel" "$peer")" "$sixel16" "$peer16" "$(ratio "$sixel16" "$peer16")"
  printf "    crosshair step (8 pixels): sixel %d bytes (%d on a taller terminal), kitty %d, block symbols %d\n" \
    "$step" "$steptall" "$kitty" "$blocks"
  printf "    sixel step on the last row: xterm %d bytes, with mode 8452 %d, in display mode %d\n" \
    "$lastxterm" "$last8452" "$lastplain"
done
