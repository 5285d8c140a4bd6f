#!/usr/bin/env bash
# A Markdown book of 100 chapters (made here: headings, paragraphs with
# emphasis and links between the chapters, reference links, lists, code, a
# table each) imported and built by qordoc, beside pandoc -t plain of the
# same files; rounds alternate, the figure is the median after a cold round.
set -euo pipefail
build="$(cd "${1:?build directory}" && pwd)"
rounds="${QOR_BENCH_ROUNDS:-8}"
if [[ ! -x "$build/qordoc" ]]; then
  echo "  skipped: qordoc was not built"
  exit 0
fi
work="$(mktemp -d /tmp/qorimportXXXXXX)"
trap 'rm -rf "$work"' EXIT
book="$work/book"
mkdir -p "$book/src"
awk -v dir="$book/src" 'BEGIN {
  summary = dir "/SUMMARY.md"
  print "# Das Buch\n" > summary
  for (c = 1; c <= 100; c++) {
    name = sprintf("kapitel-%03d-ueber-die-dinge-des-lebens.md", c)
    printf "- [Kapitel %d](%s)\n", c, name >> summary
    f = dir "/" name
    printf "# Kapitel %d\n\n", c > f
    for (s = 1; s <= 12; s++) {
      printf "## Abschnitt %d.%d\n\n", c, s >> f
      for (p = 1; p <= 4; p++)
        printf "Ein _Absatz_ mit **fetten** Worten, `code`, einem [Verweis](kapitel-%03d-ueber-die-dinge-des-lebens.md#abschnitt-%d%d) und einem [Bezug][web] auf Seiten im Netz; er geht weiter, bis er mehrere Zeilen füllt und umbrochen werden muss, so wie es Absätze tun.\n\n", (c % 100) + 1, (c % 100) + 1, s >> f
      printf "- ein Punkt\n- noch einer mit [Link](https://example.org/%d/%d)\n  - eingerückt\n\n", c, s >> f
      printf "```\nfn abschnitt_%d() -> u32 { %d }\n```\n\n", s, s >> f
      printf "| Spalte | Wert | Text |\n|---|---:|:---:|\n| a | %d | eins |\n| b | %d | zwei |\n\n", s, s * 2 >> f
    }
    printf "[web]: https://example.org/kapitel/%d \"Im Netz\"\n", c >> f
  }
}'
size=$(du -sk "$book/src" | cut -f1)
ms() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.0f", (b - a) * 1000}'; }
median() {
  shift
  printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
qordoc_times=() pandoc_times=()
for ((r = 0; r < rounds; r++)); do
  rm -rf "$work/out"
  start=$EPOCHREALTIME
  "$build/qordoc" import -o "$work/out" "$book/src" >/dev/null 2>&1
  (cd "$work/out" && "$build/qordoc" build -o . ./*.qds >/dev/null 2>&1)
  qordoc_times+=("$(ms "$start" "$EPOCHREALTIME")")
  if command -v pandoc >/dev/null; then
    start=$EPOCHREALTIME
    pandoc --quiet -f markdown -t plain "$book/src/SUMMARY.md" "$book"/src/kapitel-*.md -o "$work/plain.txt"
    pandoc_times+=("$(ms "$start" "$EPOCHREALTIME")")
  fi
done
texts=$(ls "$work"/out/*.ZXT | wc -l)
printf "  import + build of a 101-file book (%d KiB, %d texts): %s ms (cold %s)" "$size" "$texts" \
  "$(median "${qordoc_times[@]}")" "${qordoc_times[0]}"
if ((${#pandoc_times[@]})); then
  printf "   pandoc -t plain of the same files: %s ms (cold %s)\n" "$(median "${pandoc_times[@]}")" "${pandoc_times[0]}"
else
  printf "   pandoc: not installed\n"
fi

# The inputs whose import once grew with the square of their size, at 1 MB
# each: the figure is the time of one import (the cases' results are tests).
mkdir -p "$work/worst"
awk 'BEGIN { for (i = 0; i < 349525; i++) printf "[a]"; print "" }' >"$work/worst/links.md"
awk 'BEGIN { for (i = 0; i < 524288; i++) printf "["; for (i = 0; i < 524288; i++) printf "]"; print "" }' \
  >"$work/worst/brackets.md"
awk 'BEGIN { for (i = 0; i < 104857; i++) print "## Same\n" }' >"$work/worst/headings.md"
awk 'BEGIN { for (i = 0; i < 349525; i++) printf "`a"; print "" }' >"$work/worst/backticks.md"
awk 'BEGIN { for (i = 0; i < 262144; i++) printf "[a](b"; print "" }' >"$work/worst/open-links.md"
for input in links brackets headings backticks open-links; do
  start=$EPOCHREALTIME
  "$build/qordoc" import -o "$work/worst/out" "$work/worst/$input.md" >/dev/null 2>&1 || true
  printf "  import of 1 MB of %-10s %5s ms\n" "$input:" "$(ms "$start" "$EPOCHREALTIME")"
done
