#!/usr/bin/env bash
# Builds in release mode and prints each benchmark figure beside its peer,
# measured in the same run: rounds alternate between the program and its
# peer; the first round is the cold one and is shown apart, the figure is
# the median of the rounds after it.
#   bench/run.sh [BUILD_DIR]     (default: build-release in the source tree)
# QOR_BENCH_ROUNDS sets the rounds (default 8: one cold, seven for the median).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-release}"
rounds="${QOR_BENCH_ROUNDS:-8}"

# The tests too: the terminal benchmarks share their pseudo-terminal harness.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQOR_TESTS=ON >/dev/null
ninja -C "$build" -j6 >/dev/null
build="$(cd "$build" && pwd)"
echo "machine: $(nproc) cores; $rounds rounds, the first cold"

# No dot in the directory: the index name is cut at the first one.
work="$(mktemp -d /tmp/qorbenchXXXXXX)"
trap 'rm -rf "$work"' EXIT

# The median of the arguments after the first (the cold round).
median() {
  shift
  printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
# "median (cold first)" of a list of figures.
figure() { printf '%s (cold %s)' "$(median "$@")" "$1"; }
ms_since() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b - a) * 1000}'; }

wc_ms() {
  local start=$EPOCHREALTIME
  wc -l "$@" >/dev/null
  ms_since "$start" "$EPOCHREALTIME"
}

mkdir -p "$work/big" "$work/small" "$work/long"
"$build/bench_load_document" --generate "$work/big" 1000000
"$build/bench_load_document" --generate "$work/small" 40
"$build/bench_load_document" --long-line "$work/long" 5000000
cat "$work"/*/* >/dev/null  # every run reads from the page cache

echo "== Loading 1,000,000 lines with a link on every fifth, beside wc -l on both files"
bytes=$(cat "$work/big/BENCH.ZXT" "$work/big/BENCH.QDA" | wc -c)
load=() wc=() rss=()
for _ in $(seq "$rounds"); do
  wc+=("$(wc_ms "$work/big/BENCH.ZXT" "$work/big/BENCH.QDA")")
  read -r _ lines _ links _ ms _ peak _ _ _ _ < <("$build/bench_load_document" "$work/big/BENCH.ZXT")
  load+=("$ms")
  rss+=("$peak")
done
echo "  lines $lines, links $links, $bytes bytes in the two files"
printf '  load      %s ms   wc -l %s ms   ratio %s\n' "$(figure "${load[@]}")" "$(figure "${wc[@]}")" \
  "$(awk -v a="$(median "${load[@]}")" -v b="$(median "${wc[@]}")" 'BEGIN {printf "%.2f", a / b}')"
printf '  peak RSS  %s KiB   the files %d KiB   ratio %s\n' "$(figure "${rss[@]}")" $((bytes / 1024)) \
  "$(awk -v a="$(median "${rss[@]}")" -v b="$bytes" 'BEGIN {printf "%.2f", a * 1024 / b}')"

echo "== One line with 5,000,000 links, beside wc -l on both files"
load=() wc=() page=()
for _ in $(seq "$rounds"); do
  wc+=("$(wc_ms "$work/long/LONG.ZXT" "$work/long/LONG.QDA")")
  read -r _ _ _ _ _ ms _ _ _ _ _ pagems _ < <("$build/bench_load_document" "$work/long/LONG.ZXT")
  load+=("$ms")
  page+=("$pagems")
done
printf '  load      %s ms   wc -l %s ms\n' "$(figure "${load[@]}")" "$(figure "${wc[@]}")"
printf '  the records of its links when the page is first drawn: %s ms\n' "$(figure "${page[@]}")"

pty() { "$build/bench_pty" "$@" | awk '{print $2}'; }
qor_screen() { pty first-screen --dir "$1" --marker 'Zeile %d des' --last 19 -- "$build/qor" BENCH.ZXT; }
less_screen() { pty first-screen --dir "$1" --marker 'Zeile %d des' --last 23 -- /usr/bin/less BENCH.ZXT; }

echo "== Time to the first full screen in a pseudo-terminal of 80 x 25, beside less"
for size in small big; do
  q=() l=()
  for _ in $(seq "$rounds"); do
    q+=("$(qor_screen "$work/$size")")
    l+=("$(less_screen "$work/$size")")
  done
  label=$([[ $size == small ]] && echo "40 lines       " || echo "1,000,000 lines")
  printf '  %s  qor %s ms   less %s ms   ratio %s\n' "$label" "$(figure "${q[@]}")" "$(figure "${l[@]}")" \
    "$(awk -v a="$(median "${q[@]}")" -v b="$(median "${l[@]}")" 'BEGIN {printf "%.2f", a / b}')"
done

echo "== Bytes sent for a page step (PgDn; less: space) in the 1,000,000-line text, beside less"
q=() l=()
for _ in $(seq "$rounds"); do
  q+=("$(pty page-steps --dir "$work/big" --marker 'Zeile %d des' --last 19 --steps 10 \
    --key $'\x1b[6~' -- "$build/qor" BENCH.ZXT)")
  l+=("$(pty page-steps --dir "$work/big" --marker 'Zeile %d des' --last 23 --steps 10 \
    --key ' ' -- /usr/bin/less BENCH.ZXT)")
done
printf '  qor %s bytes   less %s bytes   ratio %s\n' "$(figure "${q[@]}")" "$(figure "${l[@]}")" \
  "$(awk -v a="$(median "${q[@]}")" -v b="$(median "${l[@]}")" 'BEGIN {printf "%.2f", a / b}')"


for extra in "$root"/bench/*.sh; do
  [[ "$extra" == "$root/bench/run.sh" ]] && continue
  # The fuzz run takes its own time and build: bench/fuzz.sh SECONDS.
  [[ "$extra" == "$root/bench/fuzz.sh" ]] && continue
  echo "== $(basename "$extra")"
  bash "$extra" "$build"
done
