#!/usr/bin/env bash
# Rebuilds the synthesiser, renders every sound and encodes it to Ogg Vorbis in assets/Audio
# (oggenc from Debian's vorbis-tools). The synthesiser and the encoder are both deterministic
# (the stream serial number is fixed), so a rerun without changes to sfxgen.cpp leaves the
# committed files unchanged.
#   tools/sfx/build.sh [OUTPUT_DIR]      SFX_QUALITY=N picks oggenc's -q (default 1);
#                                        MUSIC_QUALITY=N the music's (default -1)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="${1:-$root/assets/Audio}"
quality="${SFX_QUALITY:-1}"
if ! command -v oggenc >/dev/null; then
  echo "missing oggenc: apt-get install -y vorbis-tools" >&2
  exit 1
fi
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O2 -Wall -Wextra -o "$tmp/sfxgen" "$here/sfxgen.cpp"
mkdir -p "$tmp/wav" "$out"
"$tmp/sfxgen" "$tmp/wav"
for wav in "$tmp"/wav/*.wav; do
  name="$(basename "$wav" .wav)"
  q="$quality"
  # The minute of music is most of the sound's bytes; a lower quality keeps the web page small.
  if [ "$name" = music ]; then q="${MUSIC_QUALITY:--1}"; fi
  oggenc -Q -q "$q" --serial 1 -o "$out/$name.ogg" "$wav"
  rm -f "$out/$name.wav"
done
echo "wrote $(ls "$tmp"/wav/*.wav | wc -l) sounds to $out ($(cat "$out"/*.ogg | wc -c) bytes)"
