#!/usr/bin/env bash
# Desktop memory: the peak resident size of a 30 s session in a 405x720 window on a virtual
# display, from the loading scene through home to six dives (each with its jump, fall and
# splash). The session is played headless once with a fixed input and recorded, then the
# recording is watched in the window, so every run plays the same half minute whatever the
# machine's speed. Prints each run's peak (VmHWM) and the min / median / max.
# usage: tools/rss.sh [RUNS] [SEAWARD]      (default 3 runs of build/release/seaward)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
game="$(realpath "${2:-build/release/seaward}")"
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 720x1280x24" "$0" "$@"; fi
[ -x "$game" ] || { echo "rss: build the game first (make build)"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy

# Home's play button tapped after 3 s (a tap where it is drawn: a click by name is headless only), then a dive every five seconds: hold, release, a steer or two.
cat >"$work/session.txt" <<'EOF'
200 tap 202 345
260 down 202 400
296 up
310 tap 60 400
330 tap 340 400
560 down 202 400
600 up
620 tap 340 400
860 down 202 400
894 up
905 tap 60 400
1160 down 202 400
1200 up
1460 down 202 400
1495 up
1510 tap 340 400
1760 down 202 400
1795 up
EOF
"$game" --headless --screen 405x720 --frames 1800 --input "$work/session.txt" \
  --record "$work/session.replay" --data-dir "$work/record" --trace "$work/trace.txt" >/dev/null
splashes=$(grep -c '"OnSplash"' "$work/trace.txt" || true)
[ "$splashes" -ge 5 ] || { echo "rss: the session dived only $splashes times"; exit 1; }

peaks=()
for ((i = 1; i <= runs; i++)); do
  rm -rf "$work/data"
  "$game" --replay "$work/session.replay" --data-dir "$work/data" >/dev/null 2>&1 &
  pid=$!
  peak=0
  while kill -0 $pid 2>/dev/null; do
    if kb=$(awk '/^VmHWM:/ {print $2}' /proc/$pid/status 2>/dev/null) && [ -n "$kb" ]; then
      peak=$kb
    fi
    sleep 0.2
  done
  wait $pid || { echo "rss: run $i: the replay did not play to its end"; exit 1; }
  echo "run $i: peak RSS $(awk -v k="$peak" 'BEGIN {printf "%.1f", k / 1024}') MB ($peak kB)"
  peaks+=("$peak")
done
mb() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }
sorted=($(printf '%s\n' "${peaks[@]}" | sort -n))
echo "peak RSS, min / median / max: $(mb "${sorted[0]}") / $(mb "${sorted[$(((runs - 1) / 2))]}") /" \
  "$(mb "${sorted[$((runs - 1))]}") MB ($splashes dives, load average $(cut -d' ' -f1 /proc/loadavg))"
