#!/usr/bin/env bash
# Picture decoding as the viewer calls it (DecodePicture with the row store
# kept and without) and the decoder alone, beside giflib's DGifSlurp and
# Wuffs' GIF decoder on the same files, and the presenter's RGB conversion of
# each frame beside the decode: the median of interleaved runs, the first
# (cold) call apart. Figures are only worth comparing from a release build
# (-O2, NDEBUG).
#
#   bench/decode.sh BUILD_DIR
#
# WUFFS_DIR            a Wuffs build to compare with, made by the user and
#                      kept outside the repository: a directory holding
#                      Wuffs' single-file release wuffs-v0.4.c and libwuffs.a
#                      built from it (with its GIF decoder); without it the
#                      peer is left out
# QOR_DECODE_PICTURES  GIF files, separated by ':', whose 320 x 200 crops (top
#                      left and centre) are measured as well
# QOR_DECODE_CALLS, QOR_DECODE_RUNS  calls per run (20) and runs (9)
set -euo pipefail
build="$(cd "${1:?build directory}" && pwd)"
if [[ -n "${WUFFS_DIR:-}" ]]; then
  if [[ -f "$WUFFS_DIR/wuffs-v0.4.c" && -f "$WUFFS_DIR/libwuffs.a" ]]; then
    # Only the benchmark is built again, against the user's Wuffs build.
    cmake -S "$(dirname "$0")/.." -B "$build" -DQOR_WUFFS_DIR="$(cd "$WUFFS_DIR" && pwd)" >/dev/null
    ninja -C "$build" bench_gif_decode | grep -v '^\[' || true
  else
    echo "  Wuffs left out: $WUFFS_DIR holds no wuffs-v0.4.c and libwuffs.a"
  fi
fi
if [[ ! -x "$build/bench_gif_decode" ]]; then
  echo "  bench_gif_decode not built (giflib missing)"
  exit 0
fi
type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
echo "  build type ${type:-unknown}, $(nproc) cores"
"$build/bench_gif_decode" "${QOR_DECODE_CALLS:-20}" "${QOR_DECODE_RUNS:-9}" | sed 's/^/  /'
