#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with Debian's clang (ASan + UBSan) and runs each for
# SECONDS (default 60) on its seed corpus, then prints the executions and what was found.
# usage: tools/fuzz.sh [SECONDS] [TARGET...]        (make fuzz)
# With FUZZ_RUNS=N each target instead runs N inputs from a fixed random seed (FUZZ_SEED, 1), at
# most SECONDS: the same inputs on every machine, so CI passes or fails by the change it tests
# and not by what a random search happened to reach that time. Searching is what the timed runs
# are for; what they find goes into fuzz/corpus/, which every run replays first.
# A crash leaves its input in build/fuzz/crashes/ and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-60}"
shift || true
tools/deps.sh fuzz
build=build/fuzz
cmake -S . -B $build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_COMPILER=clang -DSEAWARD_FUZZ=ON -DSEAWARD_TESTS=OFF -DSEAWARD_BENCH=OFF >/dev/null
cmake --build $build -j "$(nproc)" >/dev/null

# Seeds that are files of the game itself are taken from the assets rather than kept twice.
seeds=$build/seeds
rm -rf $seeds
cp -r fuzz/corpus $seeds
mk() { mkdir -p "$seeds/$1"; { printf "$2"; cat "$3"; } > "$seeds/$1/$4"; }
mk decoders '\000' assets/UI/heart.png image
mk decoders '\001' "$(ls -S assets/Audio/* | tail -1)" sound
mk decoders '\002' assets/Fonts/seaward.ttf font
store=$(mktemp -d)
SDL_VIDEODRIVER=dummy build/release/seaward prefs set progress 3 --data-dir "$store" >/dev/null 2>&1 ||
  "$build/../release/seaward" prefs set progress 3 --data-dir "$store" >/dev/null 2>&1 || true
[ -f "$store/settings.db" ] && cp "$store/settings.db" "$seeds/settings_store/real.db"
rm -rf "$store"

# An impossible size (a length field of -1) makes the allocator return null, as the game's
# own does, and the decoders check for that.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
mkdir -p $build/crashes
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=($(cd fuzz && ls *_fuzz.cpp | sed 's/_fuzz.cpp//'))
status=0
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t
  mkdir -p "$corpus"
  log=$build/$t.log
  budget=(-max_total_time="$secs")
  [ -z "${FUZZ_RUNS:-}" ] || budget+=(-runs="$FUZZ_RUNS" -seed="${FUZZ_SEED:-1}")
  if "$build/fuzz/${t}_fuzz" "${budget[@]}" -timeout=20 -rss_limit_mb=3000 -malloc_limit_mb=65536 \
      -print_final_stats=1 -artifact_prefix="$build/crashes/$t-" "$corpus" "$seeds/$t" \
      >"$log" 2>&1; then
    result=ok
  else
    result="FOUND A FAULT (see $log and $build/crashes/)"
    status=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || echo 0)
  echo "fuzz $t: $runs executions${FUZZ_RUNS:+ from seed ${FUZZ_SEED:-1}} in at most ${secs}s: $result"
done
exit $status
