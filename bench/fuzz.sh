#!/usr/bin/env bash
# Runs every fuzz target at the same time for SECONDS, each from a seed
# corpus made of the demo set and the test fixtures (tests/fuzz/seeds) and
# with its dictionary, and prints the executions and findings per target.
# Exits with 1 when a target found something; the inputs are kept in
# WORK/TARGET/artifacts, the corpus grows in WORK/TARGET/corpus.
#
#   bench/fuzz.sh SECONDS [TARGET...]
#
# QOR_FUZZ_BUILD  the clang build with QOR_FUZZ=ON (default build-fuzz; made when absent)
# QOR_FUZZ_WORK   corpora, findings and logs (default BUILD/fuzz-run)
# QOR_FUZZ_CORES  how many cores the run may use (default all)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:?usage: bench/fuzz.sh SECONDS [TARGET...]}"
shift
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "SECONDS must be a number, not '$seconds'" >&2; exit 2; }
build="${QOR_FUZZ_BUILD:-$root/build-fuzz}"
work="${QOR_FUZZ_WORK:-$build/fuzz-run}"
cores="${QOR_FUZZ_CORES:-$(nproc)}"

CXX=clang++ CC=clang cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQOR_SANITIZE=ON -DQOR_FUZZ=ON -DQOR_TESTS=OFF >/dev/null
ninja -C "$build" -j "$cores" >/dev/null

targets=("$@")
if ((${#targets[@]} == 0)); then
  for binary in "$build"/fuzz_*; do [[ -x "$binary" ]] && targets+=("$(basename "$binary")"); done
fi

byte() { printf "\\$(printf '%03o' "$1")"; }
# The length of a file as the two bytes (low, high) fuzz_qordoc_dump splits at.
split_word() { local n; n=$(stat -c %s "$1"); byte $((n & 255)); byte $(((n >> 8) & 255)); }

# Seeds from the demo set as each target frames its input.
demo_seeds() {
  local target="$1" out="$2" demo="$build/demo" f stem
  [[ -d "$demo" ]] || return 0
  case "$target" in
    fuzz_loader)
      for f in "$demo"/*.ZXT; do
        stem="${f%.ZXT}"
        { cat "$f"; printf '\377\000\377'; cat "$stem.QDA"; } >"$out/demo-$(basename "$stem")"
      done ;;
    fuzz_gif | fuzz_picture)
      for f in "$demo"/*.GIF; do
        { byte 0; cat "$f"; } >"$out/demo-$(basename "$f")-0"
        { byte 1; cat "$f"; } >"$out/demo-$(basename "$f")-1"
      done ;;
    fuzz_hot_area_file)
      for f in "$demo"/*.GIF; do
        stem="${f%.GIF}"
        [[ -f "$stem.QDA" ]] || continue  # a picture without hot areas
        for mode in 0 1 2 3; do { byte "$mode"; cat "$stem.QDA"; } >"$out/demo-$(basename "$stem")-$mode"; done
      done ;;
    fuzz_qordoc_dump)
      for f in "$demo"/*.ZXT; do
        stem="${f%.ZXT}"
        { byte 0; split_word "$f"; cat "$f" "$stem.QDA"; } >"$out/demo-text-$(basename "$stem")"
      done
      for f in "$demo"/*.GIF; do
        stem="${f%.GIF}"
        [[ -f "$stem.QDA" ]] || continue  # a picture without hot areas
        { byte 2; byte 0; byte 0; cat "$stem.QDA"; } >"$out/demo-areas-$(basename "$stem")"
        { byte 3; split_word "$f"; cat "$f" "$stem.QDA"; } >"$out/demo-picture-$(basename "$stem")"
      done ;;
    fuzz_qordoc_build | fuzz_qordoc_export)
      # The demo's pictures would make every run draw and encode a full
      # screen; the parser is fuzzed on its texts and hot areas, and the
      # drawing commands on the fixtures' small picture.
      for f in "$root"/demo/*.qds; do
        awk '/^@picture/ { skip = 1; next } /^@(text|hotareas)/ { skip = 0 } !skip' "$f" >"$out/demo-$(basename "$f")"
      done ;;
  esac
}

pids=()
for target in "${targets[@]}"; do
  dir="$work/$target"
  rm -rf "$dir/seeds" "$dir/artifacts"
  mkdir -p "$dir/corpus" "$dir/seeds" "$dir/artifacts"
  [[ -d "$root/tests/fuzz/seeds/$target" ]] && cp "$root/tests/fuzz/seeds/$target"/* "$dir/seeds"/
  demo_seeds "$target" "$dir/seeds"
  options=(-max_total_time="$seconds" -print_final_stats=1 -timeout=30 -rss_limit_mb=2560
           -artifact_prefix="$dir/artifacts/")
  [[ -f "$root/tests/fuzz/$target.dict" ]] && options+=(-dict="$root/tests/fuzz/$target.dict")
  pin=()
  ((cores < $(nproc))) && pin=(taskset -c "0-$((cores - 1))")
  "${pin[@]}" "$build/$target" "${options[@]}" "$dir/corpus" "$dir/seeds" >"$dir/log" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

found=0
printf '%-28s %14s %10s %9s\n' target executions "exec/s" findings
for target in "${targets[@]}"; do
  dir="$work/$target"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  [[ -n "$runs" ]] || runs=$(grep -o '^#[0-9]*' "$dir/log" | tail -1 | tr -d '#')
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log" | tail -1)
  findings=$(find "$dir/artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf '%-28s %14s %10s %9s\n' "$target" "${runs:-0}" "${rate:-?}" "$findings"
  if ((findings > 0)); then
    found=1
    find "$dir/artifacts" -type f | sed 's/^/    /'
    # What it was, and where in our own code.
    grep -m1 -E '^SUMMARY' "$dir/log" | sed 's/^/    /' || true
    grep -E "^ +#[0-9]+ .* in .*$root/(src|tools|tests)/" "$dir/log" | head -3 | sed 's/^ */      /' || true
  fi
done
exit "$found"
