#!/bin/sh
# The qordoc command line on the demo set: exit codes, diagnostics, and the
# dump of every built text and hot-area file building the same bytes again.
# usage: qordoc_cli_test.sh QORDOC DEMO_SOURCE_DIR WORK_DIR
set -u
qordoc=$1 demo=$2 work=$3
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work" || fail "cannot create $work"

"$qordoc" --help | grep -q "^  build \[-o DIR\] SOURCE" || fail "--help does not describe build"
"$qordoc" help >/dev/null || fail "help does not exit 0"
"$qordoc" frobnicate >/dev/null 2>&1; [ $? -eq 2 ] || fail "an unknown command does not exit 2"
"$qordoc" build 2>/dev/null; [ $? -eq 2 ] || fail "build without sources does not exit 2"
"$qordoc" check --help | grep -q "^  check \[-C DIR\] TEXT" || fail "check --help does not show the usage"
"$qordoc" dump -x a 2>&1 | grep -q "unknown option -x" || fail "a bad option is not named"

"$qordoc" build -o "$work/one" "$demo"/*.qds || fail "the demo does not build"
[ -f "$work/one/QOR.ZXT" ] || fail "no QOR.ZXT"
"$qordoc" check "$work/one/QOR.ZXT" >/dev/null 2>&1; [ $? -eq 1 ] || fail "check does not find the missing hallo.sh"
cp "$demo/hallo.sh" "$work/one/" && "$qordoc" check "$work/one/QOR.ZXT" || fail "check finds faults in the demo"
(cd "$work/one" && "$qordoc" check -C . qor.zxt) || fail "check -C with a lower-case name"

# Dump everything into one source, build it, compare byte for byte.
dumped=""
for f in "$work"/one/*.ZXT; do dumped="$dumped $f"; done
for f in "$work"/one/*.QDA; do
  stem=$(basename "$f" .QDA)
  [ -f "$work/one/$stem.ZXT" ] || dumped="$dumped $f"
done
"$qordoc" dump -o "$work/all.qds" $dumped || fail "dump"
"$qordoc" build -o "$work/two" "$work/all.qds" || fail "the dump does not build"
for f in "$work"/two/*; do
  cmp -s "$f" "$work/one/$(basename "$f")" || fail "$(basename "$f") differs after dump and build"
done
[ "$(ls "$work/two" | wc -l)" -ge 14 ] || fail "the dump lost files"

# A build error names file and line and writes nothing.
printf '@text X.ZXT\nok\nPreis 5 \342\202\254\n' > "$work/bad.qds"
"$qordoc" build -o "$work/three" "$work/bad.qds" 2> "$work/bad.txt"; [ $? -eq 1 ] || fail "a build error does not exit 1"
grep -q "bad.qds:3:9: error: character U+20AC" "$work/bad.txt" || fail "the error does not name its line"
[ ! -e "$work/three/X.ZXT" ] || fail "a failed build wrote files"

# A broken set: check exits 1 and names the damage.
rm "$work/one/PALETTE.GIF"
out=$("$qordoc" check "$work/one/QOR.ZXT"); [ $? -eq 1 ] || fail "check does not exit 1 on a missing picture"
echo "$out" | grep -q ": error: .*file not found: PALETTE.GIF" || fail "check does not name the missing picture: $out"
echo "ok"
