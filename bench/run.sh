#!/usr/bin/env bash
# Prints each benchmark figure beside its peer, measured in the same run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
# No dot in the directory: the index name is cut at the first one.
work="$(mktemp -d /tmp/qorbenchXXXXXX)"
trap 'rm -rf "$work"' EXIT

echo "== Loading a document of 1,000,000 lines, a link on every fifth line"
"$build/bench_load_document" --generate "$work" 1000000
ls -l "$work"/BENCH.* | awk '{print "  file", $NF, $5, "bytes"}'
cat "$work"/BENCH.* >/dev/null  # both runs read from the page cache
start=$(date +%s.%N); wc -l "$work/BENCH.ZXT" "$work/BENCH.QDA" >/dev/null; end=$(date +%s.%N)
wc_ms=$(awk -v a="$start" -v b="$end" 'BEGIN{print (b-a)*1000}')
"$build/bench_load_document" "$work/BENCH.ZXT" >"$work/out"
read -r _ lines _ links _ ms _ peak _ records <"$work/out"
awk -v ms="$ms" -v wc="$wc_ms" 'BEGIN{printf "  qor load: %8.1f ms   wc -l on both files: %8.1f ms   ratio %.2f\n", ms, wc, ms/wc}'
awk -v l="$lines" -v k="$links" -v p="$peak" -v r="$records" 'BEGIN{printf "  lines %d links %d; peak RSS %d KiB, records %d KiB, ratio %.2f\n", l, k, p, r, p/r}'

if [[ -x "$build/bench_gif_decode" ]]; then
  echo "== Decoding the four picture sizes, beside giflib's DGifSlurp"
  "$build/bench_gif_decode" 200 | sed 's/^/  /'
fi

for extra in "$root"/bench/*.sh; do
  [[ "$extra" == "$root/bench/run.sh" ]] && continue
  # The fuzz run takes its own time and build: bench/fuzz.sh SECONDS.
  [[ "$extra" == "$root/bench/fuzz.sh" ]] && continue
  echo "== $(basename "$extra")"
  bash "$extra" "$build"
done
