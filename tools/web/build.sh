#!/usr/bin/env bash
# Builds the browser version into build/web/: the engine, the game and src/app/web_main.cpp
# compiled with Debian's emscripten against SDL2 built for wasm from Debian's own source package.
# SDL2 is built once into a cache outside the repository ($SEAWARD_WEB_CACHE, default
# ~/.cache/seaward-web) and reused: its configure step alone takes minutes.
#
#   tools/web/build.sh             everything (installs what is missing when run as root)
#   tools/web/build.sh sdl         only make sure the cached SDL2 exists
#   tools/web/build.sh store-test  build and run the browser settings store's tests under node
#   tools/web/build.sh headless-node  the headless game for node (tools/web/cross_test.mjs)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cache="${SEAWARD_WEB_CACHE:-$HOME/.cache/seaward-web}"
out="$root/build/web"
obj="$out/obj"
jobs="${JOBS:-$(nproc)}"
# Debian's emscripten finds its node modules (acorn, ...) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
export DEBIAN_FRONTEND=noninteractive

log() { echo "web: $*"; }

is_installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

need_packages() {
  local missing=()
  for p in "$@"; do is_installed "$p" || missing+=("$p"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" != 0 ]; then
    echo "The web build needs these Debian packages. Please run:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  log "installing ${missing[*]}"
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
}

# apt-get source needs deb-src lines. They are made from the machine's own deb entries, so the
# sources come from wherever its binary packages come from.
ensure_deb_src() {
  local have
  have="$(grep -rhs -E '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/ || true)"
  [ -n "$have" ] && return 0
  if [ "$(id -u)" != 0 ]; then
    echo "apt has no deb-src entries; add some (as root) so that 'apt-get source libsdl2' works." >&2
    exit 1
  fi
  local src=/etc/apt/sources.list.d/debian.sources
  if [ -f "$src" ]; then
    log "adding deb-src entries made from $src"
    sed -E 's/^Types:.*/Types: deb-src/' "$src" >/etc/apt/sources.list.d/seaward-web-src.sources
  elif [ -f /etc/apt/sources.list ]; then
    log "adding deb-src entries made from /etc/apt/sources.list"
    sed -n -E 's/^deb (.*)/deb-src \1/p' /etc/apt/sources.list >/etc/apt/sources.list.d/seaward-web-src.list
  else
    echo "no apt sources found to make deb-src entries from" >&2
    exit 1
  fi
  apt-get update -qq
}

sdl_prefix="$cache/sdl2"

build_sdl() {
  if [ -f "$sdl_prefix/lib/libSDL2.a" ] && [ -f "$sdl_prefix/include/SDL2/SDL.h" ]; then
    return 0
  fi
  need_packages emscripten cmake dpkg-dev
  ensure_deb_src
  mkdir -p "$cache"
  local srcdir
  srcdir="$(find "$cache/src" -maxdepth 1 -type d -name 'libsdl2-*' 2>/dev/null | head -n 1 || true)"
  if [ -z "$srcdir" ]; then
    log "fetching the libsdl2 source package into $cache/src"
    rm -rf "$cache/src" && mkdir -p "$cache/src"
    (cd "$cache/src" && apt-get source -qq libsdl2 >/dev/null)
    srcdir="$(find "$cache/src" -maxdepth 1 -type d -name 'libsdl2-*' | head -n 1)"
  fi
  log "configuring SDL2 for wasm (takes a few minutes, once)"
  local bdir="$cache/sdl2-build"
  local t0=$SECONDS
  # The stamp marks a configure that finished: an interrupted one starts again from scratch.
  if [ ! -f "$bdir/configured" ]; then
    rm -rf "$bdir"
    emcmake cmake -S "$srcdir" -B "$bdir" -DCMAKE_BUILD_TYPE=Release \
      -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
      -DCMAKE_INSTALL_PREFIX="$sdl_prefix" >"$cache/sdl2-configure.log" 2>&1 ||
      { tail -n 30 "$cache/sdl2-configure.log" >&2; exit 1; }
    touch "$bdir/configured"
  fi
  log "building SDL2 for wasm"
  cmake --build "$bdir" -j "$jobs" >"$cache/sdl2-build.log" 2>&1 ||
    { tail -n 30 "$cache/sdl2-build.log" >&2; exit 1; }
  cmake --install "$bdir" >>"$cache/sdl2-build.log" 2>&1
  log "SDL2 for wasm ready in $((SECONDS - t0)) s"
}

build_sdl
[ "${1:-}" = "sdl" ] && exit 0

need_packages emscripten nlohmann-json3-dev libstb-dev
t0=$SECONDS
mkdir -p "$out"
if [ "${1:-}" = "store-test" ]; then
  need_packages googletest
  exec make --no-print-directory -f "$root/tools/web/web.mk" -j "$jobs" SDL_PREFIX="$sdl_prefix" \
    OUT="$out" store-test
fi
if [ "${1:-}" = "headless-node" ]; then
  exec make --no-print-directory -f "$root/tools/web/web.mk" -j "$jobs" SDL_PREFIX="$sdl_prefix" \
    OUT="$out" headless-node
fi
make --no-print-directory -f "$root/tools/web/web.mk" -j "$jobs" SDL_PREFIX="$sdl_prefix" OUT="$out"
log "built $out in $((SECONDS - t0)) s; serve that folder over http (make web-test does)"
