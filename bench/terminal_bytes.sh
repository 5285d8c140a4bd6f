#!/usr/bin/env bash
# Bytes sent to the terminal: start-up screen and a few changed cells, beside a naive full redraw.
set -euo pipefail
build="$(cd "${1:?build directory}" && pwd)"
"$build/bench_terminal_bytes"
