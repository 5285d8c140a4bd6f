#!/usr/bin/env bash
# The command line of qor and qordoc, the text qor writes where there is no
# terminal, and the installation: stripped programs, manual pages, the demo
# opened from wherever it is installed, bash completion; the README's promises.
# usage: qor_cli_test.sh QOR QORDOC SOURCE_DIR BUILD_DIR WORK_DIR
set -u
qor=$1 qordoc=$2 source=$3 build=$4 work=$5
export LC_ALL=C.UTF-8
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
rm -rf "$work" && mkdir -p "$work" || { echo "FAIL: cannot create $work"; exit 1; }
cd "$work" || exit 1

# Runs a command; its output, errors and status land in out, err, status.
run() {
  "$@" >"$work/out" 2>"$work/err"
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

# --- Version, help, exit codes --------------------------------------------
for args in "--version" "-V" "--vers"; do
  run "$qor" $args
  [[ $status -eq 0 && $out =~ ^qor\ [0-9]+\.[0-9]+$ ]] || fail "qor $args: '$out' ($status)"
done
run "$qordoc" --version
[[ $status -eq 0 && $out =~ ^qordoc\ [0-9]+\.[0-9]+$ ]] || fail "qordoc --version: '$out' ($status)"
[[ ${out#qordoc } == "$("$qor" --version | cut -d' ' -f2)" ]] || fail "qor and qordoc report different versions"
run "$qor" --help
[[ $status -eq 0 && $out == *"--dump"* && $out == *"--demo"* && $out == *"Rückgabewert"* ]] || fail "--help"

# Usage errors: one line naming the problem, one line pointing to --help, status 2.
usage_error() {  # expected first line, then the arguments
  local expected=$1
  shift
  run "$qor" "$@"
  local lines
  lines=$(printf '%s\n' "$err" | wc -l)
  [[ $status -eq 2 ]] || fail "qor $*: status $status, not 2"
  [[ -z $out ]] || fail "qor $*: wrote to standard output"
  [[ $lines -eq 2 && $(printf '%s\n' "$err" | head -1) == "$expected" &&
     $(printf '%s\n' "$err" | tail -1) == '`qor --help` zeigt die Optionen' ]] ||
    fail "qor $*: '$err'"
}
usage_error "qor: unbekannte Option --frobnicate" --frobnicate
usage_error "qor: unbekannte Option -x" -x
usage_error "qor: Option --no ist mehrdeutig: --no-mouse, --no-bell" --no
usage_error "qor: Option --dump nimmt keinen Wert" --dump=ja
usage_error 'qor: ungültiger Wert "cga" für --adapter; erlaubt: vga, ega, none' --adapter=cga
usage_error 'qor: ungültiger Wert "cga" für --adapter; erlaubt: vga, ega, none' --adap cga
usage_error "qor: Option --adapter braucht einen Wert: vga, ega oder none" --adapter
usage_error "qor: --demo zeigt die Demo und nimmt keine DATEI" --demo X.ZXT

# --- The text where there is no terminal -------------------------------------
# Code page 437: "Größe", a box line, a link with an underscore and trailing
# blanks; the second line ends a section.
printf 'Die Gr\x94\xe1e \xc4\xc4 Siehe_Anhang   \r\nverborgen\r\nZweiter Abschnitt\r\n' > HAUPT.ZXT
printf '                   1.10\r\n\x00\x00H\x01\x00\x00\x00\x0d\x0b\r\x02\x00\r\x00\x00\r' > HAUPT.QDA
expected=$(printf 'Die Größe ── Siehe Anhang\n\f\nZweiter Abschnitt')
for args in "HAUPT.ZXT" "haupt.zxt" "HAUPT" "--dump HAUPT.ZXT" "--dum HAUPT.ZXT" "--adapter ega HAUPT.ZXT" \
            "--adapter=none --no-mouse HAUPT.ZXT" "HAUPT.ZXT --monochrome"; do
  # HAUPT (no '.') means HAUPT.TXT.
  [[ $args == HAUPT ]] && cp HAUPT.ZXT HAUPT.TXT
  run "$qor" $args
  [[ $status -eq 0 && $out == "$expected" && -z $err ]] || fail "qor $args > file: ($status) '$out' '$err'"
done
LC_ALL=C.UTF-8 "$qor" HAUPT.ZXT | od -An -c | grep -q '033' && fail "escape bytes in the written text"
run "$qor" FEHLT.ZXT
[[ $status -eq 1 && -z $out && $err == "qor: FEHLT.ZXT: Datei nicht gefunden" ]] || fail "a missing file: ($status) '$err'"
mkdir -p leer && (cd leer && run "$qor"; [[ $status -eq 1 && $err == *"keine Datei *.ZXT"* ]]) ||
  fail "no text at all is no success"
run "$qor" --demo
[[ $status -eq 0 && $out == *"QOR - der Hypertext-Betrachter Quorvane"* ]] || fail "--demo in the build tree: ($status) $err"

# --- Manual pages ------------------------------------------------------------
for page in qor qordoc; do
  warnings=$(man --warnings -E UTF-8 -l "$source/docs/man/$page.1" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man --warnings $page.1: $warnings"
  text=$(man -E UTF-8 -l "$source/docs/man/$page.1" 2>/dev/null)
  for section in NAME ÜBERSICHT BESCHREIBUNG OPTIONEN TASTEN UMGEBUNG DATEIEN BEISPIELE "SIEHE AUCH"; do
    printf '%s\n' "$text" | grep -q "^$section\$" || fail "$page.1 has no section $section"
  done
done
# Every option --help names is described in the manual page.
for option in $("$qor" --help | grep -o -- '--[a-z-]*' | sort -u); do
  man -E UTF-8 -l "$source/docs/man/qor.1" 2>/dev/null | grep -q -- "$option" || fail "qor.1 does not describe $option"
done

# --- Installation ------------------------------------------------------------
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install: $(tail -3 "$work/install.log")"
for program in qor qordoc; do
  [[ -x $prefix/bin/$program ]] || fail "$program is not installed"
  readelf -S "$prefix/bin/$program" | grep -q '\.symtab' && fail "$program is installed with its symbols"
done
for f in share/man/man1/qor.1 share/man/man1/qordoc.1 share/doc/qor/qordoc.md share/doc/qor/README.md \
         share/qor/demo/QOR.ZXT share/qor/demo/QOR.QDA share/qor/demo/KARTE.GIF share/qor/demo/qor.qds \
         share/bash-completion/completions/qor share/bash-completion/completions/qordoc; do
  [[ -f $prefix/$f ]] || fail "$f is not installed"
done
[[ -x $prefix/share/qor/demo/hallo.sh ]] || fail "the demo's program is not executable"
man -M "$prefix/share/man" -E UTF-8 qor 2>/dev/null | grep -q "^ÜBERSICHT" || fail "man qor does not find the installed page"
man -M "$prefix/share/man" -E UTF-8 qordoc 2>/dev/null | grep -q "^ÜBERSICHT" || fail "man qordoc does not find the installed page"

# The installed demo from a directory that holds nothing of it, and moved elsewhere.
(cd / && "$prefix/bin/qor" --demo) | grep -q "QOR - der Hypertext-Betrachter Quorvane" || fail "installed --demo from /"
"$prefix/bin/qordoc" --help | grep -qF "$prefix/share/doc/qor/qordoc.md" || fail "qordoc --help does not name the installed guide"
"$prefix/bin/qordoc" check "$prefix/share/qor/demo/QOR.ZXT" >"$work/check.log" || fail "the installed demo: $(cat "$work/check.log")"
cp -a "$prefix" "$work/moved"
(cd /tmp && "$work/moved/bin/qor" --demo --dump) | grep -q "Quorvane" || fail "--demo of a moved installation"
if command -v tmux >/dev/null; then
  # Full-screen in a terminal: the second link leads into TASTEN.ZXT beside the demo.
  socket="qor-cli-$$"
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 "cd / && exec '$prefix/bin/qor' --demo --no-mouse"
  screen() { tmux -L "$socket" capture-pane -p 2>/dev/null; }
  waitfor() {
    for _ in $(seq 50); do screen | grep -q "$1" && return 0; sleep 0.1; done
    return 1
  }
  if waitfor "Haupttext"; then
    tmux -L "$socket" send-keys Tab Enter
    waitfor "1. Ebene" || fail "the installed demo does not follow a link: $(screen)"
    screen | grep -q "Die Tasten im" || fail "the link does not lead into TASTEN.ZXT: $(screen)"
    screen | grep -q "Datei nicht gefunden" && fail "the installed demo misses its files"
  else
    fail "the installed demo does not open in tmux: $(screen)"
  fi
  tmux -L "$socket" kill-server 2>/dev/null
fi

# --- Bash completion ---------------------------------------------------------
mkdir -p comp/buch && touch comp/buch/HAUPT.ZXT comp/buch/kapitel.zxt comp/buch/notiz.txt comp/a.qds comp/b.md
completions=$(cd comp && bash -c '
  source "$1/share/bash-completion/completions/qor"
  source "$1/share/bash-completion/completions/qordoc"
  show() { COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "$f"; echo "${COMPREPLY[*]}"; }
  f=_qor; show qor --ad; show qor --adapter e; show qor --adapter = n; show qor --no-; show qor buch/
  f=_qordoc; show qordoc ch; show qordoc build ""; show qordoc check -; show qordoc check buch/
  show qordoc i; show qordoc import ""; show qordoc import buch/; show qordoc import -; show qordoc export buch/
' _ "$prefix")
expected_completions=$(printf '%s\n' "--adapter=" "ega" "none" "--no-mouse --no-bell" \
  "buch/HAUPT.ZXT buch/kapitel.zxt" "check" "buch a.qds" "-C --drive= --werror --help" \
  "buch/HAUPT.ZXT buch/kapitel.zxt" "import" "buch b.md" "buch/notiz.txt" "-o -v --help" \
  "buch/HAUPT.ZXT buch/kapitel.zxt")
[[ $(printf '%s\n' "$completions" | tr ' ' '\n' | sort) == $(printf '%s\n' "$expected_completions" | tr ' ' '\n' | sort) ]] ||
  fail "completion: got '$completions'"

# Where bash-completion is installed, its loader finds the installed files.
loader=/usr/share/bash-completion/bash_completion
if [[ -f $loader ]]; then
  XDG_DATA_DIRS=$prefix/share bash -c "source $loader; __load_completion qor && __load_completion qordoc &&
    complete -p qor qordoc" >"$work/loader.log" 2>&1 || fail "bash-completion does not load them: $(cat "$work/loader.log")"
fi

# --- The README --------------------------------------------------------------
readme=$source/README.md
fresh=$(sed -n '/^## On a fresh machine/,/^## /p' "$readme" | grep -c '^    [a-z]')
[[ $fresh -eq 2 ]] || fail "the README shows $fresh commands for a fresh machine, not two"
for promise in "man qor" "man qordoc" "qordoc build" "qordoc check" "--demo" "| less"; do
  grep -qF -- "$promise" "$readme" || fail "the README does not mention '$promise'"
done
# Its example of a document of one's own builds, checks and is read.
sed -n '/^```qds$/,/^```$/p' "$readme" | sed '1d;$d' > readme.qds
[[ -s readme.qds ]] || fail "the README has no example source"
mkdir -p eigen && "$qordoc" build -o eigen readme.qds && "$qordoc" check eigen/HALLO.ZXT >/dev/null ||
  fail "the README's example does not build and check"
"$qor" eigen/HALLO.ZXT | grep -q . || fail "the README's example is not read"

[[ $failures -eq 0 ]] || exit 1
echo ok
