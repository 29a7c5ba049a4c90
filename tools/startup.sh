#!/usr/bin/env bash
# Desktop start-up: the wall time from starting the game in a window until its first frame is on
# the screen (its frame-1 screenshot written), over RUNS cold starts on a virtual display, with
# the process's CPU time at that moment. Prints each run and the min / median / max.
# usage: tools/startup.sh [RUNS]        (needs build/release/seaward: make build)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-10}"
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 720x1280x24" "$0" "$@"; fi
game=build/release/seaward
[ -x $game ] || { echo "startup: build the game first (make build)"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
tick=$(getconf CLK_TCK)
walls=() cpus=()
for ((i = 1; i <= runs; i++)); do
  rm -rf "$work/data" "$work/first.png"
  start=$(date +%s%N)
  $game --screenshot "$work/first.png@1" --data-dir "$work/data" >/dev/null 2>&1 &
  pid=$!
  until [ -s "$work/first.png" ] || ! kill -0 $pid 2>/dev/null; do sleep 0.002; done
  wall=$((($(date +%s%N) - start) / 1000000))
  # The processor time of all its threads so far, from the scheduler's own count (nanoseconds;
  # the clock ticks of /proc/PID/stat are 10 ms apart).
  cpu=0
  for t in /proc/$pid/task/*/schedstat; do
    read -r ns _ <"$t" 2>/dev/null && cpu=$((cpu + ns / 1000000)) || true
  done
  if [ "$cpu" = 0 ] && [ -r /proc/$pid/stat ]; then
    read -r -a stat < <(sed 's/.*) //' /proc/$pid/stat)
    cpu=$(((stat[11] + stat[12]) * 1000 / tick))
  fi
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  [ -s "$work/first.png" ] || { echo "startup: run $i drew no first frame"; exit 1; }
  echo "run $i: first frame after $wall ms wall, $cpu ms CPU"
  walls+=("$wall") cpus+=("$cpu")
done
stats() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[1] " / " a[int((NR+1)/2)] " / " a[NR]}'; }
echo "first frame, min / median / max: $(stats "${walls[@]}") ms wall, $(stats "${cpus[@]}") ms CPU"
