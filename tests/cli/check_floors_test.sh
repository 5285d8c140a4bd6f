#!/bin/sh
# check-floors --symbols refuses a lower floor's call of a procedure that only
# a higher floor defines (a hand-written declaration in place of an include),
# and lets the same call run down.
set -eu
script="$1"
work="$2"
cxx="${3:-c++}"
rm -rf "$work"
mkdir -p "$work/up" "$work/down"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
archive() {  # archive DIR FLOOR SOURCE
  printf '%s\n' "$3" >"$work/$2.cpp"
  "$cxx" -c -o "$work/$2.o" "$work/$2.cpp"
  ar rcs "$1/libqor_$2.a" "$work/$2.o"
}
# base calls into the shell: refused, naming the procedure.
archive "$work/up" base 'namespace qor { void Leave(); void Base() { Leave(); } }'
archive "$work/up" shell 'namespace qor { void Leave() {} }'
if bash "$script" --symbols "$work/up" >"$work/up.out" 2>&1; then fail "a call up from base was let through"; fi
grep -q 'libqor_base.a (base) calls qor::Leave()' "$work/up.out" || fail "the report does not name the call: $(cat "$work/up.out")"
# The shell calls into base, and base calls the C++ library: both fine.
archive "$work/down" base '#include <string>
namespace qor { std::string Base() { return std::string(40, 0x41); } }'
archive "$work/down" shell '#include <string>
namespace qor { std::string Base(); int Shell() { return static_cast<int>(Base().size()); } }'
bash "$script" --symbols "$work/down" >"$work/down.out" 2>&1 || fail "a call down was refused: $(cat "$work/down.out")"
# The machine may not call the host's services directly either.
archive "$work/up" machine 'namespace qor { void HostThing(); void Machine() { HostThing(); } }'
archive "$work/up" host 'namespace qor { void HostThing() {} }'
if bash "$script" --symbols "$work/up" >"$work/up.out" 2>&1; then fail "the machine's call of the host was let through"; fi
grep -q 'libqor_machine.a (platform/machine) calls qor::HostThing()' "$work/up.out" || fail "$(cat "$work/up.out")"
echo "check-floors: calls up refused, calls down allowed"
