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

# A program link to a file that is not there is an error, in build as in check.
"$qordoc" build -o "$work/one" "$demo"/*.qds 2> "$work/nohallo.txt"; [ $? -eq 1 ] || fail "the demo builds without hallo.sh"
grep -q "qor.qds:[0-9]*:[0-9]*: error: the program 'hallo.sh', which is neither built here" "$work/nohallo.txt" \
  || fail "build does not name the missing hallo.sh: $(cat "$work/nohallo.txt")"
[ ! -e "$work/one/QOR.ZXT" ] || fail "a build with a missing program wrote files"
mkdir -p "$work/one" && cp "$demo/hallo.sh" "$work/one/" || fail "cannot copy hallo.sh"
"$qordoc" build -o "$work/one" "$demo"/*.qds || fail "the demo does not build"
[ -f "$work/one/QOR.ZXT" ] || fail "no QOR.ZXT"
mv "$work/one/hallo.sh" "$work/hallo.sh"
"$qordoc" check "$work/one/QOR.ZXT" >/dev/null 2>&1; [ $? -eq 1 ] || fail "check does not find the missing hallo.sh"
mv "$work/hallo.sh" "$work/one/" && "$qordoc" check "$work/one/QOR.ZXT" || fail "check finds faults in the demo"
(cd "$work/one" && "$qordoc" check -C . qor.zxt) || fail "check -C with a lower-case name"

# Dump everything into one source, build it, compare byte for byte.
dumped=""
for f in "$work"/one/*.ZXT; do dumped="$dumped $f"; done
for f in "$work"/one/*.QDA; do
  stem=$(basename "$f" .QDA)
  [ -f "$work/one/$stem.ZXT" ] || dumped="$dumped $f"
done
"$qordoc" dump -o "$work/all.qds" $dumped || fail "dump"
# dump does not read pictures: the rebuilt texts find them, and hallo.sh, beside them as the first build did.
for d in two glob; do
  mkdir -p "$work/$d" && cp "$work/one/hallo.sh" "$work"/one/*.GIF "$work/$d/" || fail "cannot copy the pictures"
done
"$qordoc" build -o "$work/two" "$work/all.qds" || fail "the dump does not build"
for f in "$work"/two/*; do
  cmp -s "$f" "$work/one/$(basename "$f")" || fail "$(basename "$f") differs after dump and build"
done
[ "$(ls "$work/two" | wc -l)" -ge 14 ] || fail "the dump lost files"

# The natural way to dump a folder: texts and every .QDA, with the colour and
# settings files; link indexes go with their texts, once.
printf 'Q\002C\017\000\012\001\016\004\016\002\013\004\000\004\016\001\016\002\013\001\017\004\017\001\017\000\016\001\016\000\000\003' > "$work/one/QOR.COL"
printf 'Q\002FTFTMein Titel' > "$work/one/QOR.SET"
head -c 41 /dev/zero >> "$work/one/QOR.SET"
"$qordoc" dump -o "$work/glob.qds" "$work"/one/*.ZXT "$work"/one/*.QDA "$work/one/QOR.COL" "$work/one/QOR.SET" \
  || fail "dump of *.ZXT *.QDA"
grep -q "^@colour LinkColour lightgreen on blue$" "$work/glob.qds" || fail "the colour file is not dumped by name"
grep -q '^@setting title "Mein Titel"$' "$work/glob.qds" || fail "the settings file is not dumped by name"
[ "$(grep -c '^@text ' "$work/glob.qds")" -eq "$(ls "$work"/one/*.ZXT | wc -l)" ] || fail "a text is dumped twice or not at all"
"$qordoc" build -o "$work/glob" "$work/glob.qds" >/dev/null || fail "the folder's dump does not build"
for f in "$work"/one/*.ZXT "$work"/one/*.QDA "$work"/one/QOR.COL "$work"/one/QOR.SET; do
  cmp -s "$f" "$work/glob/$(basename "$f")" || fail "$(basename "$f") differs after dumping the folder"
done

# check: one summary line; sources are built in memory and reported by source line.
"$qordoc" check "$work/one/QOR.ZXT" | tail -1 | grep -q "^5 texts, 5 pictures, [0-9]* links, 0 problems$" \
  || fail "check gives no summary"
(cd "$demo" && "$qordoc" check --werror *.qds) | tail -1 | grep -q "^5 texts, 5 pictures, [0-9]* links, 0 problems$" \
  || fail "check of the demo sources is not clean"
printf '@text W.ZXT\nTitel [weiter](#wieter)\n[hier](=weiter)\n' > "$work/warn.qds"
out=$("$qordoc" check "$work/warn.qds"); [ $? -eq 0 ] || fail "a warning alone fails check"
echo "$out" | grep -q "warn.qds:2:7: warning: .*'wieter'.*W.ZXT.*did you mean 'weiter'" \
  || fail "check of a source does not name its line: $out"
echo "$out" | tail -1 | grep -q "1 problem (0 errors, 1 warning)" || fail "the summary does not count: $out"
"$qordoc" check --werror "$work/warn.qds" >/dev/null; [ $? -eq 1 ] || fail "--werror does not fail on a warning"
"$qordoc" build --werror -o "$work/werror" "$work/warn.qds" 2>/dev/null; [ $? -eq 1 ] || fail "build --werror passes"
[ ! -e "$work/werror/W.ZXT" ] || fail "build --werror wrote files"

# A build error names file and line and writes nothing.
printf '@text X.ZXT\nok\nPreis 5 \342\202\254\n' > "$work/bad.qds"
"$qordoc" build -o "$work/three" "$work/bad.qds" 2> "$work/bad.txt"; [ $? -eq 1 ] || fail "a build error does not exit 1"
grep -q "bad.qds:3:9: error: character U+20AC" "$work/bad.txt" || fail "the error does not name its line"
[ ! -e "$work/three/X.ZXT" ] || fail "a failed build wrote files"

# A broken set: check exits 1 and names the damage.
rm "$work/one/PALETTE.GIF"
out=$("$qordoc" check "$work/one/QOR.ZXT"); [ $? -eq 1 ] || fail "check does not exit 1 on a missing picture"
echo "$out" | grep -q ": error: .*file not found: PALETTE.GIF" || fail "check does not name the missing picture: $out"

# A book's folder: imported from its SUMMARY.md, every chapter reached, built
# beside the sources with its order; the sources keep the files' names.
mkdir -p "$work/buch/src/teil"
printf '# Das Buch\n\n- [Eins](ch01-00-der-anfang-von-allem.md)\n- [Zwei](teil/README.md)\n' > "$work/buch/src/SUMMARY.md"
printf '# Eins\n\nWeiter mit [Zwei][zwei].\n\n[zwei]: teil/README.md\n' > "$work/buch/src/ch01-00-der-anfang-von-allem.md"
printf '## Zwei\n\n| a | b |\n|--:|---|\n| 1 | 2 |\n' > "$work/buch/src/teil/README.md"
printf '#\n' > "$work/buch/src/leer.md"
"$qordoc" import -o "$work/buch/out" "$work/buch/src" > "$work/import.txt" 2>&1 || fail "the book does not import: $(cat "$work/import.txt")"
grep -q "4 sources written to $work/buch/out (start: SUMMARY.qds); 0 problems" "$work/import.txt" ||
  fail "the import says: $(cat "$work/import.txt")"
for f in SUMMARY.qds ch01-00-der-anfang-von-allem.qds README.qds leer.qds; do
  [ -f "$work/buch/out/$f" ] || fail "no $f"
done
(cd "$work/buch/out" && "$qordoc" build ./*.qds >/dev/null && "$qordoc" check SUMMARY.ZXT > "$work/check.txt") ||
  fail "the imported book does not build and check: $(cat "$work/check.txt")"
grep -q "^4 texts, 0 pictures, .* 0 problems" "$work/check.txt" || fail "check of the book: $(cat "$work/check.txt")"
[ -f "$work/buch/out/CH01-00.ZXT" ] && [ -f "$work/buch/out/TEIL.ZXT" ] && [ -f "$work/buch/out/BUCH.ORD" ] ||
  fail "the book's texts are not named as expected: $(ls "$work/buch/out")"

# Export: names that look like URLs stay links of the site, valid HTML for
# tidy (when installed); a link out of the folder is warned of and not followed.
mkdir -p "$work/hostile/doc" "$work/hostile/outside"
printf 'GEHEIM\r\n' > "$work/hostile/outside/LEAK.ZXT"
printf '%s\n' '@text START.ZXT' '[Skript](JAVASCRIPT:X.ZXT) [Anderswo](HTTP:EXAMPLE.COM.ZXT) [Bild](B.GIF)' \
  '[Leck](../outside/LEAK.ZXT)' '@text X.ZXT' 'Hallo' '@picture B.GIF 320 200 256' 'fill 1' '@hotareas B.GIF' \
  '@area to="START.ZXT" rect=0,0,10,10' '@area to="FEHLT.ZXT" rect=12,0,20,10' '@area to="!hallo.sh" rect=22,0,30,10' \
  > "$work/hostile/h.qds"
# Built with the files its links need, which are then taken away: a missing file is an error in export as in check.
touch "$work/hostile/doc/FEHLT.ZXT" "$work/hostile/doc/HTTP:EXAMPLE.COM.ZXT" "$work/hostile/doc/hallo.sh" &&
  chmod 755 "$work/hostile/doc/hallo.sh"
"$qordoc" build -o "$work/hostile/doc" "$work/hostile/h.qds" >/dev/null 2>&1 || fail "the hostile set does not build"
rm "$work/hostile/doc/FEHLT.ZXT" "$work/hostile/doc/hallo.sh"
cp "$work/hostile/doc/X.ZXT" "$work/hostile/doc/JAVASCRIPT:X.ZXT"
cp "$work/hostile/doc/X.ZXT" "$work/hostile/doc/HTTP:EXAMPLE.COM.ZXT"
out=$("$qordoc" export --html "$work/hostile/site" "$work/hostile/doc/START.ZXT" 2>&1); [ $? -eq 1 ] \
  || fail "export does not exit 1 on missing files: $out"
echo "$out" | grep -q "START.ZXT: warning: a link leads outside the document's folders, to .*/outside/LEAK.ZXT" \
  || fail "export does not warn of the link out of the folder: $out"
echo "$out" | grep -q "^B.GIF: error: area 2: file not found: FEHLT.ZXT$" || fail "export does not name FEHLT.ZXT: $out"
echo "$out" | grep -q "^B.GIF: error: area 3: file not found: HALLO.SH$" || fail "export does not name hallo.sh: $out"
echo "$out" | tail -1 | grep -q "3 problems (2 errors, 1 warning)" || fail "export does not count the problems: $out"
! grep -rq GEHEIM "$work/hostile/site" || fail "export published a file outside the folder"
grep -q 'href="./JAVASCRIPT%3AX.ZXT.html#top"' "$work/hostile/site/START.ZXT.html" || fail "an href is not relative"
if command -v tidy >/dev/null; then
  for page in "$work"/hostile/site/*.html; do
    tidy -q -e "$page" 2>"$work/tidy.txt" || fail "tidy finds fault with $page: $(cat "$work/tidy.txt")"
    [ ! -s "$work/tidy.txt" ] || fail "tidy finds fault with $page: $(cat "$work/tidy.txt")"
  done
fi
echo "ok"
