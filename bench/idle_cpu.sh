#!/usr/bin/env bash
# CPU used while the program sits idle on a document, in a pseudo-terminal,
# beside less idle on the same text: rounds alternate, the first is cold and
# shown apart, the figure is the median of the others (QOR_BENCH_ROUNDS, 8).
# Then how often each is woken a second while idle, over QOR_IDLE_SECONDS
# (20): on the text, and for qor also on a picture (block symbols).
set -euo pipefail
build="$(cd "${1:?build directory}" && pwd)"
rounds="${QOR_BENCH_ROUNDS:-8}"
seconds="${QOR_IDLE_SECONDS:-20}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'Ein ruhiger Text.\r\nNichts bewegt sich.\r\n' >"$work/IDLE.TXT"
# A text whose one link shows a 640 x 350 picture of 16 colour bands.
printf 'Bild zeigen\r\n' >"$work/BILD.ZXT"
python3 - "$work" <<'PY'
import struct, sys
d = sys.argv[1]
# The index: a version line, then the first line's group with one link to the picture.
with open(d + "/BILD.QDA", "wb") as f:
    f.write(b" " * 19 + b"1.10\r\n" + b"\0\0" + b"H\x01\0\0" + bytes([9]) + b"STILL.GIF" + bytes([0, 4]) + b"\r")
w, h = 640, 350
pixels = bytes((x // 40) % 16 for y in range(h) for x in range(w))
# LZW without compression: a clear code before every 14 pixels keeps the codes at 5 bits.
codes, bits = [], []
for i in range(0, len(pixels), 14):
    codes.append(16)
    codes.extend(pixels[i:i + 14])
codes.append(17)
acc = n = 0
data = bytearray()
for c in codes:
    acc |= c << n
    n += 5
    while n >= 8:
        data.append(acc & 0xFF)
        acc >>= 8
        n -= 8
if n:
    data.append(acc)
palette = b"".join(bytes([(i * 16) & 0xFF, (i * 53) & 0xFF, (255 - i * 16) & 0xFF]) for i in range(16))
out = bytearray(b"GIF87a" + struct.pack("<HHBBB", w, h, 0x83, 0, 0) + palette)
out += b"," + struct.pack("<HHHHB", 0, 0, w, h, 0) + bytes([4])
for i in range(0, len(data), 255):
    block = data[i:i + 255]
    out += bytes([len(block)]) + block
out += b"\0;"
open(d + "/STILL.GIF", "wb").write(bytes(out))
PY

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

wakeups() { "$build/bench_pty" idle --dir "$work" --seconds "$seconds" "$@" | awk '{print $4}'; }
text=$(wakeups --marker 'Nichts bewegt sich.' --last 0 -- "$build/qor" IDLE.TXT)
less=$(wakeups --marker 'Nichts bewegt sich.' --last 0 -- /usr/bin/less IDLE.TXT)
picture=$(wakeups --marker 'zeigen' --last 0 --type $'\r' -- "$build/qor" BILD.ZXT)
printf '  wake-ups a second over %s s: qor %s on the text, %s on a picture   less %s\n' \
  "$seconds" "$text" "$picture" "$less"
