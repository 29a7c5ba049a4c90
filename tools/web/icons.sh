#!/usr/bin/env bash
# Draws the installed game's icons from our own art: the diver of tools/art/svg/Players in mid
# dive over a sky and a sea, on a square that survives a round or squircle mask (the diver keeps
# inside the middle 80%). Writes tools/web/icons/icon-192.png and icon-512.png (committed; the
# web build copies them). Needs rsvg-convert (librsvg2-bin), pngquant and optipng.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
diver="$root/tools/art/svg/Players/0walter-fall-2.svg"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
inner="$(sed -E 's/^<svg[^>]*>//; s#</svg>\s*$##' "$diver")"
cat >"$tmp/icon.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">
  <defs>
    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#1d4f8a"/><stop offset="1" stop-color="#7cc4ec"/>
    </linearGradient>
    <linearGradient id="sea" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#1aa6b7"/><stop offset="1" stop-color="#0d5c7a"/>
    </linearGradient>
  </defs>
  <rect width="512" height="512" fill="url(#sky)"/>
  <path d="M0 380 Q64 350 128 380 T256 380 T384 380 T512 380 V512 H0 Z" fill="url(#sea)"/>
  <path d="M0 380 Q64 350 128 380 T256 380 T384 380 T512 380" fill="none" stroke="#e8fbff" stroke-width="10"/>
  <g transform="translate(256 230) rotate(160) scale(2.3) translate(-60 -80)">$inner</g>
</svg>
SVG
for size in 192 512; do
  rsvg-convert -w "$size" -h "$size" "$tmp/icon.svg" -o "$here/icons/icon-$size.png"
done
"$root/tools/art/optimise.sh" "$here"/icons/icon-*.png
