#!/usr/bin/env bash
# Installs what building the plug-in needs (nothing for the tests), builds the
# headless host in Release and renders a short demo of several lanes to a
# Standard MIDI File (default: demo.mid).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh demo
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DOSTRILON_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target ostrilon-host
out="${1:-demo.mid}"

. scripts/demo_settings.sh
build/release/host/ostrilon-host render "${demo_args[@]}" --out "$out"
echo "wrote $out"
