#!/usr/bin/env bash
# The pictures of docs/ that the game draws, drawn by the build: each line of docs/pictures.txt
# names a picture, its frame and the headless run. Without --check they are written into docs/
# (make docs); with --check they are drawn into a scratch folder and compared byte for byte with
# the committed ones, and the script fails naming each that differs or is missing.
# usage: tools/docs/pictures.sh [--check] [SEAWARD]      (default build/release/seaward)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
game="${1:-$root/build/release/seaward}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$root"
status=0
while read -r picture frame args; do
  case "$picture" in '' | '#'*) continue ;; esac
  out="$work/$picture"
  # shellcheck disable=SC2086  # the run's arguments are words of the list
  if ! SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$game" --headless $args \
      --frames $((frame + 1)) --screenshot "$out@$frame" --data-dir "$work/data-$picture" \
      >/dev/null 2>"$work/err"; then
    echo "docs/$picture: the run failed: $(cat "$work/err")" >&2
    status=1
    continue
  fi
  if [ $check = 1 ]; then
    if ! cmp -s "$out" "docs/$picture"; then
      echo "docs/$picture differs from what the build draws (make docs draws it again)" >&2
      status=1
    fi
  else
    cp "$out" "docs/$picture"
    echo "docs/$picture"
  fi
done < docs/pictures.txt
exit $status
