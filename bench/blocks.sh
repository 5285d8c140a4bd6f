#!/usr/bin/env bash
# Bytes for a full picture in block symbols, beside what Debian's chafa
# sends for the same GIF: as `chafa -f symbols -s 80x25` (which keeps the
# picture's aspect and may use fewer rows) and with --stretch (all 80 x 25
# cells, as the viewer fills them). Both in 24-bit colour.
set -euo pipefail
build="$(cd "${1:?build directory}" && pwd)"
if [[ ! -x "$build/bench_blocks" || ! -f "$build/demo/QOR.ZXT" ]]; then
  echo "  skipped: bench_blocks or the demo was not built"
  exit 0
fi
chafa_bytes() {
  if command -v chafa >/dev/null; then
    TERM=xterm-256color COLORTERM=truecolor chafa -f symbols -s 80x25 "$@" | wc -c
  else
    echo "-"
  fi
}
# The same pictures without their hot areas: exactly what chafa is given.
plain="$(mktemp -d /tmp/qorblocksXXXXXX)"
trap 'rm -rf "$plain"' EXIT
cp "$build"/demo/* "$plain"/
rm -f "$plain"/KARTE.QDA "$plain"/SCHIRM.QDA "$plain"/STREIFEN.QDA "$plain"/PALETTE.QDA
"$build/bench_blocks" "$build/demo" >"$plain/with-areas"
"$build/bench_blocks" "$plain" >"$plain/without"
while read -r name bytes; do
  gif="$build/demo/$name.GIF"
  without=$(awk -v n="$name" '$1 == n {print $2}' "$plain/without")
  printf "  %-9s qor: %6d bytes (%6d with its hot areas)   chafa -f symbols -s 80x25: %6s   ... --stretch: %6s\n" \
    "$name" "$without" "$bytes" "$(chafa_bytes "$gif")" "$(chafa_bytes --stretch "$gif")"
done <"$plain/with-areas"
