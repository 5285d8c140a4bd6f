#!/usr/bin/env bash
# CPU used by the program while it sits idle on a document for 10 s, in a
# tmux pane; the peer is `sleep 10`, measured the same way.
set -euo pipefail
build="$(cd "${1:?build directory}" && pwd)"
work="$(mktemp -d)"
session="qor-idle-$$"
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT
printf 'Ein ruhiger Text.\r\nNichts bewegt sich.\r\n' >"$work/IDLE.TXT"

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
measure() {  # pid -> CPU percent of one core over 10 s
  local pid=$1 t0 t1 w0 w1
  t0=$(ticks "$pid"); w0=$(date +%s.%N)
  sleep 10
  t1=$(ticks "$pid"); w1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" -v s="$w0" -v e="$w1" -v hz="$(getconf CLK_TCK)" \
    'BEGIN{printf "%.2f", (b-a)/hz/(e-s)*100}'
}

tmux new-session -d -s "$session" -x 80 -y 25 -c "$work" "env LANG=C.UTF-8 $build/qor IDLE.TXT"
pid=""
for _ in $(seq 50); do
  pid=$(tmux list-panes -t "$session" -F '#{pane_pid}' 2>/dev/null || true)
  [[ -n "$pid" ]] && break
  sleep 0.1
done
sleep 2  # start-up done
[[ "$(cat /proc/$pid/comm)" == qor ]] || { echo "  no qor process in the pane"; exit 1; }
qor=$(measure "$pid")
tmux send-keys -t "$session" F10; sleep 0.3; tmux send-keys -t "$session" J

sleep 20 & peer=$!
peer_cpu=$(measure "$peer")
kill "$peer" 2>/dev/null || true
printf '  idle qor: %s %% of a core over 10 s   sleep 10: %s %%\n' "$qor" "$peer_cpu"
