#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian machine.
set -euo pipefail
cd "$(dirname "$0")/.."
# ardour: the real VST 3 host of the plain suite's session test (its scanner and
# its Lua session interpreter). woff2 and chromium: the editor document's font
# conversion and its browser check. The MinGW-w64 cross compiler, GoogleTest's
# sources and wine64: the Windows build and its tests. valgrind: the instruction
# counts of the render-cost benchmark.
packages=(cmake g++ make ccache libgtest-dev nlohmann-json3-dev clang-22 libclang-rt-22-dev ardour woff2 chromium
  g++-mingw-w64-x86-64-posix googletest wine64 valgrind)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The editor document's packages (Bootstrap, the two fonts, the icon set's
# licence, the browser driver), exactly as the lock file names them. A fresh
# install only when the lock file changed since the last one.
stamp=editor/node_modules/.installed-lock
if ! cmp -s editor/package-lock.json "$stamp" 2>/dev/null; then
  (cd editor && npm ci --ignore-scripts --no-audit --no-fund)
  cp editor/package-lock.json "$stamp"
fi
