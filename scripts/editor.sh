#!/usr/bin/env bash
# Shows the plug-in's editor in a Chromium application window while the
# headless host plays its pattern in real time; closing the window ends both.
#   ./scripts/editor.sh [--tempo BPM] [--loop START,END] [--scale S]
# (defaults: 120 BPM, looping quarter notes 0 to 16, window scale 1.0). The
# editor keeps its presets and preferences in the user's own data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh editor
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DOSTRILON_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target ostrilon-host
OSTRILON_HOST="$PWD/build/release/host/ostrilon-host" exec node editor/tests/browser/harness/editor_window.mjs "$@"
