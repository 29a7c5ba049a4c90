#!/usr/bin/env bash
# Plays build/web in headless Chromium (tools/web/test.mjs). Installs Chromium (root only) and
# playwright-core (into tools/web/node_modules, from package-lock.json) when they are missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ ! -x /usr/bin/chromium ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "The web test needs Chromium. Please run:  sudo apt-get install -y chromium" >&2
    exit 1
  fi
  echo "web-test: installing chromium"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq chromium >/dev/null
fi
if [ ! -d "$here/node_modules/playwright-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --silent)
fi
exec node "$here/test.mjs" "$@"
