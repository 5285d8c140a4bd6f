#!/usr/bin/env bash
# The document store at 10,000, 1,000,000 and 10,000,000 lines, each figure
# beside its peer in the same rounds: the whole load beside `wc -l` on both
# files, warm and cold (the page cache dropped before each of the two where
# the machine allows it), with the peak and the anonymous resident memory;
# End on the loaded text beside less `G`; the search for the last line's
# number beside `grep -c -F`, with the case kept and ignored; the page after
# following a link into the text (to an anchor on its first page, and to a
# label it does not hold) beside start-up's first page of it.
#   bench/store.sh BUILD_DIR       (QOR_STORE_SIZES, QOR_BENCH_ROUNDS to change)
set -euo pipefail
build="$(cd "$1" && pwd)"
rounds="${QOR_BENCH_ROUNDS:-8}"
sizes="${QOR_STORE_SIZES:-10000 1000000 10000000}"
work="$(mktemp -d /tmp/qorstoreXXXXXX)"
trap 'rm -rf "$work"' EXIT

median() {
  shift
  printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
figure() { printf '%s (cold %s)' "$(median "$@")" "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
ms_since() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b - a) * 1000}'; }
wc_ms() {
  local start=$EPOCHREALTIME
  wc -l "$@" >/dev/null
  ms_since "$start" "$EPOCHREALTIME"
}
grep_ms() {
  local start=$EPOCHREALTIME
  grep -c -F "$@" >/dev/null || true
  ms_since "$start" "$EPOCHREALTIME"
}
# Drops the page cache where the machine lets us; else reads a large other file.
cold() {
  sync
  if ! (echo 3 >/proc/sys/vm/drop_caches) 2>/dev/null; then
    [[ -f "$work/other" ]] || head -c 2000000000 /dev/zero >"$work/other"
    cat "$work/other" >/dev/null
  fi
}
key_ms() {
  local dir=$1 seconds=$2 key=$3 last=$4
  shift 4
  "$build/bench_pty" key-time --dir "$dir" --marker 'Zeile %d des' --last "$last" --seconds "$seconds" --key "$key" \
    -- "$@" | awk '{print $2}'
}

echo "machine: $(nproc) cores; $rounds rounds, the first cold"
for n in $sizes; do
  dir="$work/d$n"
  mkdir -p "$dir"
  "$build/bench_load_document" --generate "$dir" "$n"
  text="$dir/BENCH.ZXT" index="$dir/BENCH.QDA"
  bytes=$(cat "$text" "$index" | wc -c)
  echo "== $n lines ($bytes bytes in the two files)"
  # warm: the files as the generator wrote them; cold: the page cache
  # dropped before each program; reread: warm again, the files now as read
  # back after a drop (in larger pieces of the page cache, which the
  # kernel copies faster: wc -l gains more from it than the load).
  for state in warm cold reread; do
    load=() wc=() peak=() anon=()
    for _ in $(seq "$rounds"); do
      [[ $state == cold ]] && cold
      wc+=("$(wc_ms "$text" "$index")")
      [[ $state == cold ]] && cold
      read -r _ _ _ _ _ ms _ kib _ _ _ _ _ akib < <("$build/bench_load_document" "$text")
      load+=("$ms") peak+=("$kib") anon+=("${akib:-0}")
    done
    printf '  load %s  qor %s ms   wc -l %s ms   ratio %s\n' "$state" "$(figure "${load[@]}")" "$(figure "${wc[@]}")" \
      "$(ratio "$(median "${load[@]}")" "$(median "${wc[@]}")")"
    printf '  memory %s  peak %s KiB   anonymous %s KiB   anonymous / file bytes %s\n' "$state" "$(median "${peak[@]}")" \
      "$(median "${anon[@]}")" "$(awk -v a="$(median "${anon[@]}")" -v b="$bytes" 'BEGIN {printf "%.3f", a * 1024 / b}')"
  done
  cat "$text" "$index" >/dev/null
  wait=$(awk -v n="$n" 'BEGIN {printf "%.1f", 0.5 + n / 2000000}')
  q=() l=()
  for _ in $(seq "$rounds"); do
    q+=("$(key_ms "$dir" "$wait" $'\x1b[F' 19 "$build/qor" BENCH.ZXT)")
    l+=("$(key_ms "$dir" "$wait" G 23 /usr/bin/less BENCH.ZXT)")
  done
  printf '  End       qor %s ms   less G %s ms   ratio %s\n' "$(figure "${q[@]}")" "$(figure "${l[@]}")" \
    "$(ratio "$(median "${q[@]}")" "$(median "${l[@]}")")"
  # A small text whose links lead into the large one: to an anchor on its
  # first page, and to one it does not hold (its first page too, once the
  # whole index has been looked through for the label).
  printf 'Verweis\r\n' >"$dir/KLEIN.ZXT"
  { printf '%-19s1.10 Benchmark\r\n' "QOR Hypertext"
    printf '\x00\x00H\x01\x00\x08Nirgends\x09BENCH.ZXT\x00\x06\r'; } >"$dir/KLEIN.QDA"
  printf 'Verweis\r\n' >"$dir/ANFANG.ZXT"
  { printf '%-19s1.10 Benchmark\r\n' "QOR Hypertext"
    printf '\x00\x00H\x01\x00\x06Anfang\x09BENCH.ZXT\x00\x06\r'; } >"$dir/ANFANG.QDA"
  f=() k=() a=()
  for _ in $(seq "$rounds"); do
    f+=("$("$build/bench_pty" first-screen --dir "$dir" --marker 'Zeile %d des' --last 19 -- "$build/qor" BENCH.ZXT |
      awk '{print $2}')")
    a+=("$("$build/bench_pty" key-time --dir "$dir" --marker 'Verweis' --last 0 --seconds 0.2 --key $'\r' \
      -- "$build/qor" ANFANG.ZXT | awk '{print $2}')")
    k+=("$("$build/bench_pty" key-time --dir "$dir" --marker 'Verweis' --last 0 --seconds 0.2 --key $'\r' \
      -- "$build/qor" KLEIN.ZXT | awk '{print $2}')")
  done
  printf '  link      to an anchor on the first page %s ms   start-up first page %s ms   ratio %s\n' "$(figure "${a[@]}")" \
    "$(figure "${f[@]}")" "$(ratio "$(median "${a[@]}")" "$(median "${f[@]}")")"
  printf '  link      to a label the text does not hold %s ms   ratio %s\n' "$(figure "${k[@]}")" \
    "$(ratio "$(median "${k[@]}")" "$(median "${f[@]}")")"
  word=$((n - 1))
  g=()
  for _ in $(seq "$rounds"); do g+=("$(grep_ms "$word" "$text")"); done
  read -r _ kept _ ignored _ before < <("$build/bench_load_document" --search "$word" "$text" || true) || true
  gb() { awk -v b="$(stat -c %s "$text")" -v ms="$1" 'BEGIN {printf "%.1f", b / ms / 1e6}'; }
  printf '  search    qor %s ms (%s GB/s), case ignored %s ms (%s GB/s)   grep -c -F %s ms   ratios %s, %s   line by line %s ms\n' \
    "$kept" "$(gb "$kept")" "$ignored" "$(gb "$ignored")" "$(median "${g[@]}")" \
    "$(ratio "$kept" "$(median "${g[@]}")")" "$(ratio "$ignored" "$(median "${g[@]}")")" "$before"
done
