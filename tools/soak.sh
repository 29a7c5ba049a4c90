#!/usr/bin/env bash
# A soak: RUNS runs of the skilled bot (about 30 dives each: thousands of dives) played headless under ASan + UBSan,
# then the dives played, the runs that did not end cleanly and the peak memory of the busiest
# process. usage: tools/soak.sh [RUNS] [JOBS]        (make soak)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-200}"
jobs="${2:-$(nproc)}"
tools/deps.sh soak
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)" --target seaward >/dev/null
out=$(mktemp)
trap 'rm -f "$out" "$out.time"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=1
status=0
/usr/bin/time -v -o "$out.time" build/asan/seaward bot --policy skilled --runs "$runs" \
  --jobs "$jobs" --seed 1 >"$out" 2>"$out.err" || status=$?
dives=$(grep -o '"dives":[0-9]*' "$out" | awk -F: '{s += $2} END {print s + 0}')
played=$(grep -c '"seed"' "$out" || true)
peak=$(grep 'Maximum resident set size' "$out.time" | grep -o '[0-9]*$')
echo "soak: $played of $runs runs, $dives dives, exit status $status," \
     "peak memory $((peak / 1024)) MiB (the largest process)"
if [ "$status" -ne 0 ] || [ "$played" -ne "$runs" ]; then
  tail -20 "$out.err" >&2
  exit 1
fi
