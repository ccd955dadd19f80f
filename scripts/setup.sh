#!/usr/bin/env bash
# Installs, on a Debian machine, only what is missing of what a command needs:
#   scripts/setup.sh          everything: the build, every test, the Windows build (the test command)
#   scripts/setup.sh demo     building the plug-in and the headless host (the demo command)
#   scripts/setup.sh editor   that, and Chromium with the browser driver (scripts/editor.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
purpose=${1:-all}
case "$purpose" in
  all | demo | editor) ;;
  *) echo "usage: scripts/setup.sh [demo|editor]" >&2; exit 2 ;;
esac

# The build: the compiler, CMake with make, the JSON library, and woff2 with
# Node for the editor document that the plug-in compiles in (its fonts are
# converted and its packages bundled by a Node program).
packages=(cmake g++ make nlohmann-json3-dev woff2)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
# The editor window: Chromium, driven by the browser driver among the editor's packages.
[ "$purpose" = demo ] || packages+=(chromium)
# The tests: ccache for the five build trees, GoogleTest, clang 22 with its
# sanitizer runtimes, Ardour (the real VST 3 host of the plain suite's session
# test), Xvfb (the editor window's check on a virtual display), and for the
# Windows build the MinGW-w64 cross compiler, GoogleTest's sources and wine64;
# valgrind counts the render-cost benchmark's instructions, and the editor's
# browser tests and benchmarks run in Chromium's headless shell.
[ "$purpose" != all ] || packages+=(ccache libgtest-dev clang-22 libclang-rt-22-dev ardour xvfb
  g++-mingw-w64-x86-64-posix googletest wine64 valgrind chromium-headless-shell)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The editor document's packages (Bootstrap, the two fonts, the icon set's
# licence), exactly as the lock file names them; the browser driver only for
# the editor window and the tests. A fresh install only when the lock file
# changed since the last one that had what is needed now.
full=editor/node_modules/.installed-lock
runtime=editor/node_modules/.installed-lock-runtime
if [ "$purpose" = demo ]; then
  if ! cmp -s editor/package-lock.json "$full" 2>/dev/null && ! cmp -s editor/package-lock.json "$runtime" 2>/dev/null; then
    (cd editor && npm ci --omit=dev --ignore-scripts --no-audit --no-fund)
    cp editor/package-lock.json "$runtime"
  fi
elif ! cmp -s editor/package-lock.json "$full" 2>/dev/null; then
  (cd editor && npm ci --ignore-scripts --no-audit --no-fund)
  cp editor/package-lock.json "$full"
fi
