#!/usr/bin/env bash
# Rebuilds Seaward's art: writes the SVG sources, then renders each one to
# assets/<Folder>/<name>.png at the size the game expects.
# Needs python3, rsvg-convert (librsvg2-bin), the DejaVu fonts (fonts-dejavu-core), pngquant and
# optipng.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cd "$here"

if [ -f make_svgs.py ]; then
    python3 make_svgs.py
fi

count=0
while read -r name w h; do
    src="svg/$name.svg"
    out="$root/assets/$name.png"
    [ -f "$src" ] || { echo "missing source $src" >&2; exit 1; }
    mkdir -p "$(dirname "$out")"
    rsvg-convert -w "$w" -h "$h" "$src" -o "$out"
    count=$((count + 1))
done < <(python3 make_svgs.py --list)
echo "rendered $count sprites into $root/assets"
# Small for the download (pngquant + optipng; tools/art/optimise.sh says how).
"$here/optimise.sh"
