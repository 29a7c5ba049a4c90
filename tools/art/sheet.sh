#!/usr/bin/env bash
# Contact sheet of every rendered sprite, for eyeballing the art after a rebuild.
# Usage: tools/art/sheet.sh [out.png]   (needs ImageMagick's montage)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-/tmp/art-sheet.png}"
cd "$here/../../assets"
files=()
while read -r name w h; do files+=("$name.png"); done < <(python3 "$here/make_svgs.py" --list)
montage -label '%t' "${files[@]}" -tile 12x -geometry '150x150>+4+4' -pointsize 10 \
    -background '#8fb6cf' "$out"
echo "wrote $out"
