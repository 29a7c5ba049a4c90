#!/usr/bin/env bash
# `make balance`: the bot plays RUNS runs with each policy on every core, and the report turns
# them into build/balance/index.html with its pictures. Extra arguments go to the bot (--set …).
# The same runs are played under the balance of tools/balance/before.sets too, and the report
# sets the two side by side (BEFORE=0 leaves that out).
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
before=()
if [ "${BEFORE:-1}" != 0 ]; then
  sets=()
  while read -r line; do
    case "$line" in '' | '#'*) ;; *) sets+=(--set "$line") ;; esac
  done < "$root/tools/balance/before.sets"
  for policy in novice skilled; do
    echo "balance: $runs $policy runs from seed $seed under the earlier balance"
    "$game" bot --policy "$policy" --runs "$runs" --seed "$seed" "${sets[@]}" "$@" \
      >"$out/before-$policy.jsonl"
  done
  before=(--before "$out/before-novice.jsonl" "$out/before-skilled.jsonl")
fi
# Debian's python, where python3-matplotlib is installed (another python3 may come first).
/usr/bin/python3 "$root/tools/balance/report.py" --out "$out" "$out/novice.jsonl" \
  "$out/skilled.jsonl" "${before[@]}"
