#!/usr/bin/env bash
# Makes sure the Debian packages the build needs are installed. As root it installs what is
# missing; otherwise it prints the exact apt-get line and fails.
set -euo pipefail
what="${1:-test}"
pkgs=(build-essential cmake pkg-config libsdl2-dev libsqlite3-dev nlohmann-json3-dev libstb-dev
      libgtest-dev libbenchmark-dev fonts-wqy-microhei
      libcpp-httplib-dev libpqxx-dev libssl-dev  # the daily board service
      xvfb xauth libgl1-mesa-dri)  # a virtual display with Mesa's OpenGL: the accelerated path
# The JNI host's test needs a JDK; any one found will do.
if [ "$what" = "test" ] && ! command -v javac >/dev/null; then pkgs+=(default-jdk-headless); fi
# The board's tests start a PostgreSQL of their own.
if [ "$what" = "test" ]; then pkgs+=(postgresql); fi
# The daily dive's time-zone test sets the clock of one process.
if [ "$what" = "test" ]; then pkgs+=(faketime); fi
if [ "$what" = "format" ]; then pkgs+=(clang-format); fi
if [ "$what" = "fuzz" ]; then pkgs+=(clang libclang-rt-14-dev); fi
if [ "$what" = "kill" ]; then pkgs+=(sqlite3); fi
if [ "$what" = "soak" ]; then pkgs+=(time); fi
# The balance report draws with matplotlib; its test runs with the others.
if [ "$what" = "balance" ] || [ "$what" = "test" ]; then pkgs+=(python3-matplotlib); fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "Seaward needs these Debian packages. Please run:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
