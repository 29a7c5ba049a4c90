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
# Our pictures are flat colours with outlines: a small palette looks the same (64 colours:
# 43-53 dB PSNR against the full picture) and weighs a quarter less. The badges, drawn at
# 136-170 px, take 32. The smooth gradients (the sky, the logo's letters, the share card) keep
# the quality rule.
colours_for() {
  case "$1" in
    */Badges/*) echo 32 ;;
    */Sky/sky.png | */UI/logo.png | */ShareImg.png) echo "" ;;
    *) echo 64 ;;
  esac
}
for f in "${files[@]}"; do
  before=$((before + $(stat -c %s "$f")))
  colours=$(colours_for "$f")
  if [ -n "$colours" ]; then
    # 98 or 99 (by pngquant's version): the palette image would be bigger, the picture stays.
    pngquant "$colours" --speed 1 --strip --skip-if-larger --force --output "$f" -- "$f" ||
      { rc=$?; [ $rc -eq 98 ] || [ $rc -eq 99 ] || exit $rc; }
  else
    # 98: no palette keeps the quality asked for; 99: the palette image would be bigger.
    pngquant --quality=85-100 --speed 1 --strip --skip-if-larger --force --output "$f" -- "$f" ||
      { rc=$?; [ $rc -eq 98 ] || [ $rc -eq 99 ] || exit $rc; }
  fi
  optipng -quiet -o2 -strip all "$f"
  after=$((after + $(stat -c %s "$f")))
done
echo "optimised ${#files[@]} PNGs: $before -> $after bytes"
