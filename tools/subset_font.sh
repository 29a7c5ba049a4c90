#!/usr/bin/env bash
# Cuts WenQuanYi Micro Hei down to the characters Seaward shows: printable ASCII, CJK punctuation
# and full-width forms, and every other character our translations, scenes and game code use.
# The full .ttc is ~5 MB per face and a collection, which the web build would have to download
# and our rasteriser would have to unpack; the common hanzi alone would be 0.4 MB gzipped. Run it
# again after adding text in a new character.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
src="${WQY_FONT:-/usr/share/fonts/truetype/wqy/wqy-microhei.ttc}"
out="$root/assets/Fonts/seaward.ttf"
py=/usr/bin/python3  # Debian's python, the one python3-fonttools installs into

if [ ! -f "$src" ]; then
  echo "missing $src: apt-get install -y fonts-wqy-microhei" >&2
  exit 1
fi
if ! "$py" -c 'import fontTools.subset' 2>/dev/null; then
  echo "missing fontTools: apt-get install -y python3-fonttools" >&2
  exit 1
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

"$py" - "$root" "$tmp/chars.txt" <<'PY'
import glob, os, sys
root, out = sys.argv[1], sys.argv[2]
chars = set(chr(c) for c in range(0x20, 0x7F))
chars |= set(chr(c) for c in range(0x3000, 0x3040))  # CJK symbols and punctuation
chars |= set(chr(c) for c in range(0xFF01, 0xFF5F))  # full-width ASCII
chars |= set(chr(c) for c in range(0xFFE0, 0xFFE7))  # full-width signs
chars |= set("·—–‘’“”…‰′″※€←↑→↓")
patterns = ["assets/Localization/*.json", "scenes/**/*.json", "src/game/**/*.cpp", "src/game/**/*.h"]
for pattern in patterns:
    for path in glob.glob(os.path.join(root, pattern), recursive=True):
        with open(path, encoding="utf-8", errors="replace") as f:
            chars |= {c for c in f.read() if ord(c) > 0x7F and c != "\ufffd"}
chars = sorted(c for c in chars if c.isprintable() or c == "\u3000")
with open(out, "w", encoding="utf-8") as f:
    f.write("".join(chars))
print(f"{len(chars)} characters", file=sys.stderr)
PY

# --font-number 0 is the Micro Hei face of the collection (1 is the monospaced one).
"$py" -m fontTools.subset "$src" --font-number=0 --text-file="$tmp/chars.txt" \
  --output-file="$tmp/seaward.ttf" --layout-features='*' --name-IDs='*' --name-languages='*' \
  --notdef-outline --no-hinting --desubroutinize
mkdir -p "$(dirname "$out")"
mv "$tmp/seaward.ttf" "$out"
echo "wrote $out ($(stat -c %s "$out") bytes)"
