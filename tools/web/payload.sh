#!/usr/bin/env bash
# What a phone downloads to play: every file of the site in build/web (not the build's leftovers),
# raw and gzipped (gzip -9, what a static server sends), and the total against the budget.
#   tools/web/payload.sh [site]      fails when the gzipped total is over the budget (1.5 MB)
set -euo pipefail
site="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/web}"
# 1.5 MB: a phone on a slow connection plays within seconds. The wasm is built for size (-Oz,
# tools/web/web.mk) and the flat pictures keep small palettes (tools/art/optimise.sh).
budget=1500000
[ -f "$site/seaward.wasm" ] || { echo "no $site/seaward.wasm: run make web first" >&2; exit 2; }
cd "$site"
raw_total=0
gz_total=0
printf '%-36s %12s %12s\n' file raw gzipped
while IFS= read -r f; do
  raw=$(stat -c %s "$f")
  gz=$(gzip -9 -c "$f" | wc -c)
  raw_total=$((raw_total + raw))
  gz_total=$((gz_total + gz))
  printf '%-36s %12d %12d\n' "$f" "$raw" "$gz"
done < <(find . -type f -not -path './obj/*' -not -path './include/*' -not -name 'store_test.*' \
           | sed 's|^\./||' | sort)
printf '%-36s %12d %12d   (budget %d)\n' total "$raw_total" "$gz_total" "$budget"
if [ "$gz_total" -gt "$budget" ]; then
  echo "payload: $gz_total bytes gzipped, over the budget of $budget" >&2
  exit 1
fi
