#!/usr/bin/env bash
# Rebuilds the synthesiser and regenerates every sound into assets/Audio. The output is
# deterministic, so a rerun without changes to sfxgen.cpp leaves the committed WAVs unchanged.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="${1:-$root/assets/Audio}"
bin="$(mktemp -d)/sfxgen"
trap 'rm -rf "$(dirname "$bin")"' EXIT
g++ -std=c++20 -O2 -Wall -Wextra -o "$bin" "$here/sfxgen.cpp"
mkdir -p "$out"
"$bin" "$out"
