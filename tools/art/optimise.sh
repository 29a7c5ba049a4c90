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
# Flat pictures with few colours of their own take a small palette outright: the badges (drawn
# at 136-170 px in flat colours, 32 colours look the same there and weigh half) and the key
# ring's two frames (two colours and their edges, which the quality rule would keep in full).
colours_for() {
  case "$1" in
    */Badges/*) echo 32 ;;
    */UI/focus-round.png | */UI/focus-wide.png) echo 64 ;;
    *) echo "" ;;
  esac
}
for f in "${files[@]}"; do
  before=$((before + $(stat -c %s "$f")))
  colours=$(colours_for "$f")
  if [ -n "$colours" ]; then
    pngquant "$colours" --speed 1 --strip --force --output "$f" -- "$f"
  else
    # 98: no palette keeps the quality asked for; 99: the palette image would be bigger.
    pngquant --quality=85-100 --speed 1 --strip --skip-if-larger --force --output "$f" -- "$f" ||
      { rc=$?; [ $rc -eq 98 ] || [ $rc -eq 99 ] || exit $rc; }
  fi
  optipng -quiet -o2 -strip all "$f"
  after=$((after + $(stat -c %s "$f")))
done
echo "optimised ${#files[@]} PNGs: $before -> $after bytes"
