#!/usr/bin/env bash
# Installs what building the plug-in needs (nothing for the tests), builds the
# headless host in Release and renders a short demo of several lanes to a
# Standard MIDI File: FILE, relative to the directory the command was run
# from (default: demo.mid there).
set -euo pipefail

usage='usage: scripts/demo.sh [FILE.mid]
Builds the headless host (build/release) and renders a demo of seven lanes (drums,
two arpeggios, chords and a controller) to FILE.mid, relative to the folder you run
it from (demo.mid there when no file is named). The first run installs what the build
needs and builds for a few minutes.

Exit status: 0 written, 1 the set-up, the build or the render failed, 2 bad input.'

fail() {
  echo "demo.sh: $*" >&2
  exit 2
}

# Every mistake is told before anything is installed or built, in the words
# the user typed.
case "${1-}" in
  -h | --help)
    echo "$usage"
    exit 0
    ;;
  -*) fail "unknown option '$1' (scripts/demo.sh --help shows the usage; a file whose name starts with - is ./$1)" ;;
esac
[ $# -le 1 ] || fail "one file name at most, got '$1' and then '$2'"
[ $# -eq 0 ] || [ -n "$1" ] || fail "the file name is empty"
out="${1:-demo.mid}"
case "$out" in
  /*) path=$out ;;
  *) path=$PWD/$out ;;
esac
folder=$(dirname "$out")
[ ! -d "$path" ] || fail "cannot write '$out': it is a folder"
[ -e "$folder" ] || fail "cannot write '$out': there is no folder '$folder'"
[ -d "$folder" ] || fail "cannot write '$out': '$folder' is not a folder"
[ -w "$folder" ] || fail "cannot write '$out': the folder '$folder' is not writable"
[ ! -e "$path" ] || [ -w "$path" ] || fail "cannot write '$out': the file is not writable"

cd "$(dirname "$0")/.."
./scripts/setup.sh demo
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DOSTRILON_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target ostrilon-host

. scripts/demo_settings.sh
build/release/host/ostrilon-host render "${demo_args[@]}" --out "$path" ||
  { echo "demo.sh: '$out' was not written (the lines above say why)" >&2; exit 1; }
echo "wrote $out"
