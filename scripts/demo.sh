#!/usr/bin/env bash
# Installs what building the plug-in needs (nothing for the tests), builds the
# headless host in Release and renders a short demo of several lanes to a
# Standard MIDI File: FILE, relative to the directory the command was run
# from (default: demo.mid there).
set -euo pipefail
out="${1:-demo.mid}"
case "$out" in
  /*) path=$out ;;
  *) path=$PWD/$out ;;
esac
cd "$(dirname "$0")/.."
./scripts/setup.sh demo
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DOSTRILON_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target ostrilon-host

. scripts/demo_settings.sh
build/release/host/ostrilon-host render "${demo_args[@]}" --out "$path"
echo "wrote $out"
