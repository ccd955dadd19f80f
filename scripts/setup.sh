#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian machine.
set -euo pipefail
# ardour: the real VST 3 host of the plain suite's session test (its scanner and
# its Lua session interpreter). The MinGW-w64 cross compiler, GoogleTest's
# sources and wine64: the Windows build and its tests.
packages=(cmake g++ make ccache libgtest-dev nlohmann-json3-dev clang-22 libclang-rt-22-dev ardour
  g++-mingw-w64-x86-64-posix googletest wine64)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
