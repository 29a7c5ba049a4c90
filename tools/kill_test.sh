#!/usr/bin/env bash
# Kills the game with SIGKILL at random moments while it saves, many times over, and checks after
# each kill that every save it reported is there, that no store was taken for damaged, and that
# every store passes SQLite's integrity check. Three kinds of round, in turn:
#   create  the first start on an empty data folder (the store is being created)
#   prefs   a loop of `seaward prefs set`, each reported value written down when it returned
#   dive    a headless dive session played by a scripted player, its trace read for the saves
# usage: tools/kill_test.sh [ROUNDS] [BINARY]     (make kill-test; CI runs a short version)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-300}"
bin="${2:-build/release/seaward}"
tools/deps.sh kill
work="$(mktemp -d /tmp/seaward-kill-XXXXXX)"
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
RANDOM=12
kills=0 failures=0 lost=0 damaged=0 creates=0 prefs=0 dives=0

fail() {
  echo "kill test: round $1: $2" >&2
  failures=$((failures + 1))
}

# A random pause of up to $1 milliseconds.
pause() { sleep "$(printf '0.%03d' $((RANDOM % $1)))"; }

# Kills the process $1 (started by us) and reaps it.
killit() {
  kill -KILL "$1" 2>/dev/null && kills=$((kills + 1)) || true
  wait "$1" 2>/dev/null || true
}

# The store in $2 is whole, and nothing was moved aside.
check_store() {
  local round=$1 dir=$2
  if ls "$dir" 2>/dev/null | grep -q corrupt; then
    damaged=$((damaged + 1))
    fail "$round" "a store was moved aside: $(ls "$dir")"
  fi
  [ -f "$dir/settings.db" ] || return 0
  local check
  check="$(sqlite3 "$dir/settings.db" 'PRAGMA integrity_check' 2>&1 || true)"
  [ "$check" = ok ] || fail "$round" "integrity check: $check"
}

# A stored int, 0 when unset (or when a round left no store at all).
value_of() {
  local v
  v=$("$bin" prefs get "$2" --data-dir "$1" 2>/dev/null || true)
  [[ "$v" =~ ^-?[0-9]+$ ]] && echo "$v" || echo 0
}

# A scripted player: crouch, jump, steer left and right, again and again.
script="$work/player.txt"
for ((f = 30; f < 20000; f += 97)); do
  echo "$f down 540 960"
  echo "$((f + 20)) up"
  echo "$((f + 50)) tap $((f % 2 ? 200 : 880)) 960"
done > "$script"

for ((round = 1; round <= rounds; round++)); do
  dir="$work/data-$round"
  case $((round % 3)) in
    0)  # first creation
      creates=$((creates + 1))
      "$bin" prefs set tuto 1 --data-dir "$dir" >/dev/null 2>&1 &
      pid=$!
      pause 40
      killit $pid
      err="$("$bin" prefs list --data-dir "$dir" 2>&1 >/dev/null || true)"
      [ -z "$err" ] || fail $round "after a kill during creation: $err"
      ;;
    1)  # a loop of prefs set; every value it reported must be there
      prefs=$((prefs + 1))
      (
        for ((i = 1; ; i++)); do
          "$bin" prefs set counter $i --data-dir "$dir" >/dev/null 2>&1 && echo $i > "$dir.reported"
        done
      ) &
      loop=$!
      pause 600
      # Freeze the loop so that it starts nothing more, then kill the command it is running.
      kill -STOP $loop
      children="$(pgrep -P $loop || true)"
      for c in $children; do kill -KILL "$c" 2>/dev/null && kills=$((kills + 1)) || true; done
      kill -KILL $loop
      wait $loop 2>/dev/null || true
      for c in $children; do while kill -0 "$c" 2>/dev/null; do sleep 0.01; done; done
      reported=$(cat "$dir.reported" 2>/dev/null || true)
      [[ "$reported" =~ ^[0-9]+$ ]] || reported=0  # killed while it was being written down
      stored=$(value_of "$dir" counter)
      if [ "$stored" -lt "$reported" ]; then
        lost=$((lost + 1))
        fail $round "reported counter=$reported, stored $stored"
      fi
      ;;
    2)  # a dive session; every save in the trace must be there (the counters only grow)
      dives=$((dives + 1))
      "$bin" --headless --scene GAMEPLAY --frames 20000 --seed $round --input "$script" \
        --data-dir "$dir" --trace "$dir.trace" >/dev/null 2>&1 &
      pid=$!
      pause 900
      killit $pid
      for key in DiveDieNum Achievement SumMeter diamonds gatherDiamonsd; do
        last=$(grep -o "\"key\":\"$key\",\"value\":[0-9]*" "$dir.trace" 2>/dev/null | tail -1 |
               sed 's/.*://' || true)
        [ -n "$last" ] || continue
        stored=$(value_of "$dir" $key)
        if [ "$stored" -lt "$last" ]; then
          lost=$((lost + 1))
          fail $round "trace saved $key=$last, stored $stored"
        fi
      done
      d=$(value_of "$dir" diamonds) g=$(value_of "$dir" gatherDiamonsd)
      if [ "$d" != "$g" ]; then
        lost=$((lost + 1))
        fail $round "diamonds=$d but gatherDiamonsd=$g"
      fi
      ;;
  esac
  check_store $round "$dir"
  rm -rf "$dir" "$dir.reported" "$dir.trace"
done

echo "kill test: $rounds rounds ($creates first creations, $prefs prefs loops, $dives dives)," \
     "$kills kills, $lost lost values, $damaged stores moved aside, $failures failures"
[ $failures -eq 0 ]
