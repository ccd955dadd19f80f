#!/usr/bin/env bash
# Shows the plug-in's editor in a Chromium application window while the
# headless host plays its pattern in real time; closing the window ends both.
# The editor keeps its presets and preferences in the user's own data folder;
# the browser runs on a profile of its own, removed when the window closes.
set -euo pipefail

usage='usage: scripts/editor.sh [--tempo BPM] [--loop START,END] [--scale S]
Opens the plug-in'"'"'s editor in a window of its own, on an instance of the plug-in that
plays in real time (not the one in your DAW). Closing the window ends it.

  --tempo BPM        tempo, 3.57628 to 1000 (120)
  --loop START,END   the transport repeats from START to END, in quarter notes,
                     -1000000 to 1000000 (0,16)
  --scale S          the window'"'"'s display scale, 0.5 to 4 (1): the editor is drawn
                     S times larger, as on a screen set to S x 100 %

Exit status: 0 the window was closed, 1 it could not open, 2 bad input.'

fail() {
  echo "editor.sh: $*" >&2
  exit 2
}

# A decimal number (an optional sign, digits with an optional fraction, an
# optional exponent) from min to max; the message names the option's range.
check_number() { # option, text, min, max, range text
  [[ $2 =~ ^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$ ]] || fail "$1: '$2' is not a number"
  awk -v v="$2" -v lo="$3" -v hi="$4" 'BEGIN { exit !(v + 0 >= lo + 0 && v + 0 <= hi + 0) }' ||
    fail "$1: must be $5, got $2"
}

args=()
seen=" "
while [ $# -gt 0 ]; do
  option=$1
  shift
  # --tempo=90 as well as --tempo 90, as users type options.
  case "$option" in
    --tempo=* | --loop=* | --scale=*) set -- "${option#*=}" "$@"; option=${option%%=*}
      [ -n "$1" ] || fail "$option: missing value" ;;
  esac
  case "$option" in
    -h | --help)
      echo "$usage"
      exit 0
      ;;
    --tempo | --loop | --scale) ;;
    *) fail "unknown option '$option' (scripts/editor.sh --help lists them)" ;;
  esac
  [[ $seen != *" $option "* ]] || fail "$option: given more than once"
  seen+="$option "
  [ $# -gt 0 ] || fail "$option: missing value"
  value=$1
  shift
  case "$option" in
    --tempo) check_number --tempo "$value" 3.57628 1000 "from 3.57628 to 1000 BPM" ;;
    --scale) check_number --scale "$value" 0.5 4 "from 0.5 to 4" ;;
    --loop)
      [[ $value == *,* ]] || fail "--loop: expects START,END in quarter notes, got '$value'"
      start=${value%%,*} end=${value#*,}
      check_number --loop "$start" -1000000 1000000 "from -1000000 to 1000000 quarter notes"
      check_number --loop "$end" -1000000 1000000 "from -1000000 to 1000000 quarter notes"
      awk -v s="$start" -v e="$end" 'BEGIN { exit !(e + 0 > s + 0) }' ||
        fail "--loop: END must come after START, got $value"
      ;;
  esac
  args+=("$option" "$value")
done

cd "$(dirname "$0")/.."
./scripts/setup.sh editor
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DOSTRILON_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target ostrilon-host
OSTRILON_HOST="$PWD/build/release/host/ostrilon-host" exec node editor/tests/browser/harness/editor_window.mjs \
  ${args[@]+"${args[@]}"}
