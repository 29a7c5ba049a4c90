#!/usr/bin/env bash
# `make balance`: the bot plays RUNS runs with each policy on every core, and the report turns
# them into build/balance/index.html with its pictures. Extra arguments go to the bot (--set …).
#
#   tools/balance/run.sh [--set Comp.field=V ...]      RUNS=300 SEED=1 OUT=build/balance
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
runs="${RUNS:-300}"
seed="${SEED:-1}"
out="${OUT:-$root/build/balance}"
game="$root/build/release/seaward"
mkdir -p "$out"
for policy in novice skilled; do
  echo "balance: $runs $policy runs from seed $seed"
  "$game" bot --policy "$policy" --runs "$runs" --seed "$seed" "$@" >"$out/$policy.jsonl"
done
# Debian's python, where python3-matplotlib is installed (another python3 may come first).
/usr/bin/python3 "$root/tools/balance/report.py" --out "$out" "$out/novice.jsonl" "$out/skilled.jsonl"
