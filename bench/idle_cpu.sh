#!/usr/bin/env bash
# CPU used while the program sits idle on a document, in a pseudo-terminal,
# beside less idle on the same text: rounds alternate, the first is cold and
# shown apart, the figure is the median of the others (QOR_BENCH_ROUNDS, 8).
set -euo pipefail
build="$(cd "${1:?build directory}" && pwd)"
rounds="${QOR_BENCH_ROUNDS:-8}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'Ein ruhiger Text.\r\nNichts bewegt sich.\r\n' >"$work/IDLE.TXT"

idle() { "$build/bench_pty" idle --dir "$work" --marker 'Nichts bewegt sich.' --last 0 --seconds 3 -- "$@" | awk '{print $2}'; }
median() {
  shift
  printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
q=() l=()
for _ in $(seq "$rounds"); do
  q+=("$(idle "$build/qor" IDLE.TXT)")
  l+=("$(idle /usr/bin/less IDLE.TXT)")
done
printf '  idle over 3 s: qor %s %% of a core (cold %s)   less %s %% (cold %s)\n' \
  "$(median "${q[@]}")" "${q[0]}" "$(median "${l[@]}")" "${l[0]}"
