#!/usr/bin/env bash
# Picture decoding as the viewer calls it (DecodePicture with the row store
# kept and without) beside giflib's DGifSlurp on the same files, and the
# presenter's RGB conversion of each frame beside the decode: the median of
# interleaved runs, the first (cold) call apart. Figures are only worth
# comparing from a release build (-O2, NDEBUG).
set -euo pipefail
build="$(cd "${1:?build directory}" && pwd)"
if [[ ! -x "$build/bench_gif_decode" ]]; then
  echo "  bench_gif_decode not built (giflib missing)"
  exit 0
fi
type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
echo "  build type ${type:-unknown}, $(nproc) cores"
"$build/bench_gif_decode" "${QOR_DECODE_CALLS:-20}" "${QOR_DECODE_RUNS:-9}" | sed 's/^/  /'
