#!/usr/bin/env bash
# Plays build/web in headless Chromium (tools/web/test.mjs, or the script --run names). Installs
# Chromium and npm from Debian (root only) and playwright-core (into tools/web/node_modules, from
# package-lock.json) when they are missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
missing=()
[ -x /usr/bin/chromium ] || missing+=(chromium)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "The web test needs ${missing[*]}. Please run:  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "web-test: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq "${missing[@]}" >/dev/null 2>&1 ||
    { apt-get update -qq && apt-get install -y -qq "${missing[@]}" >/dev/null; }
fi
if [ ! -d "$here/node_modules/playwright-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --silent)
fi
# --run SCRIPT: another of the browser scripts beside this one (make browser-fixtures).
script=test.mjs
if [ "${1:-}" = "--run" ]; then
  script="$2"
  shift 2
fi
exec node "$here/$script" "$@"
