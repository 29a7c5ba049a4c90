#!/usr/bin/env bash
# The same benchmarks of two builds in one run, one table: this tree's and another commit's.
#
#   bench/side_by_side.sh REF [FILTER]    e.g. bench/side_by_side.sh main 'TallTowerIdle|Falling|Crouch'
#   ROUNDS=3 bench/side_by_side.sh REF      the builds take turns three times; the fastest shown
#
# REF is built once in build/side-by-side/REF-COMMIT (a detached worktree of this repository)
# and this tree in build/release. Each benchmark is run by both, one after the other, so the
# machine's load weighs on both alike.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ref="${1:?usage: bench/side_by_side.sh REF [FILTER]}"
filter="${2:-TallTowerIdle|CostFallingFrame|CostCrouchFrame}"
jobs="${JOBS:-6}"
commit="$(git -C "$here" rev-parse --short "$ref")"
base="$here/build/side-by-side/$commit"
if [ ! -d "$base/src" ]; then
  mkdir -p "$(dirname "$base")"
  git -C "$here" worktree add --detach "$base" "$commit" >/dev/null
fi
cmake -S "$base" -B "$base/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEAWARD_TESTS=OFF >/dev/null
cmake --build "$base/build" --target seaward_bench -j "$jobs" >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release --target seaward_bench -j "$jobs" >/dev/null

out="$here/build/side-by-side/$commit-results"
mkdir -p "$out"
rm -f "$out"/theirs-*.json "$out"/ours-*.json
# ROUNDS=N: the two builds take turns N times; each benchmark's fastest round is shown (on a
# loaded machine the fastest is the one least disturbed), with that round's counters.
for round in $(seq "${ROUNDS:-1}"); do
  "$base/build/seaward_bench" --benchmark_filter="$filter" --benchmark_format=json \
    >"$out/theirs-$round.json" 2>/dev/null
  "$here/build/release/seaward_bench" --benchmark_filter="$filter" --benchmark_format=json \
    >"$out/ours-$round.json" 2>/dev/null
done
python3 - "$out" "$ref ($commit)" <<'EOF'
import glob, json, sys
def fastest(who):
    best = {}
    for f in sorted(glob.glob(f"{sys.argv[1]}/{who}-*.json")):
        for b in json.load(open(f))["benchmarks"]:
            if b["name"] not in best or b.get("real_time", 0) < best[b["name"]].get("real_time", 0):
                best[b["name"]] = b
    return best
theirs, ours = fastest("theirs"), fastest("ours")
keys = ["worst_us", "p999_us", "over_1ms", "logged_most", "rss_growth_MB"]
print(f"{'benchmark':58} {sys.argv[2]:>16} {'this tree':>12}")
for name in list(theirs) + [n for n in ours if n not in theirs]:
    a, b = theirs.get(name), ours.get(name)
    t = lambda x: f"{x['real_time']:.2f} {x['time_unit']}" if x and "real_time" in x else "-"
    print(f"{name:58} {t(a):>16} {t(b):>12}")
    for k in keys:
        if (a and k in a) or (b and k in b):
            v = lambda x: f"{x[k]:.1f}" if x and k in x else "-"
            print(f"{'  ' + k:58} {v(a):>16} {v(b):>12}")
EOF
