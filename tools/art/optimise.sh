#!/usr/bin/env bash
# Makes the rendered PNGs small for the download: pngquant turns each into a palette image where
# that keeps it looking the same (quality at least 85 of 100; a picture that would lose more,
# such as a smooth gradient, keeps its full colours), then optipng recompresses it losslessly.
# Both from Debian (pngquant, optipng). Deterministic: the same PNGs in give the same PNGs out.
#   tools/art/optimise.sh [FILE.png...]     (default: every PNG under assets/)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
for tool in pngquant optipng; do
  command -v "$tool" >/dev/null || { echo "missing $tool: apt-get install -y $tool" >&2; exit 1; }
done
if [ $# -eq 0 ]; then
  mapfile -t files < <(find "$root/assets" -name '*.png' | sort)
else
  files=("$@")
fi
before=0
after=0
for f in "${files[@]}"; do
  before=$((before + $(stat -c %s "$f")))
  # 98: no palette keeps the quality asked for; 99: the palette image would be bigger.
  pngquant --quality=85-100 --speed 1 --strip --skip-if-larger --force --output "$f" -- "$f" ||
    { rc=$?; [ $rc -eq 98 ] || [ $rc -eq 99 ] || exit $rc; }
  optipng -quiet -o2 -strip all "$f"
  after=$((after + $(stat -c %s "$f")))
done
echo "optimised ${#files[@]} PNGs: $before -> $after bytes"
