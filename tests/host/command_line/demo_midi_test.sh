#!/usr/bin/env bash
# The Windows build renders the demo's MIDI byte for byte as the Linux build
# does, and the same output messages at the same sample offsets.
# demo_midi_test.sh LINUX_HOST WINDOWS_HOST EMULATOR
set -euo pipefail
linux_host=$1 windows_host=$2 emulator=$3
. "$(dirname "$0")/../../../scripts/demo_settings.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$linux_host" render "${demo_args[@]}" --events --out "$out/linux.mid" >"$out/linux.txt"
# Wine's drive Z: is the Linux root. The console turns line ends into CR LF.
"$emulator" "$windows_host" render "${demo_args[@]}" --events --out "Z:$out/windows.mid" | tr -d '\r' >"$out/windows.txt"

events=$(wc -l <"$out/linux.txt")
[ "$events" -gt 500 ] || { echo "the Linux build rendered only $events messages"; exit 1; }
cmp "$out/linux.txt" "$out/windows.txt" || { diff "$out/linux.txt" "$out/windows.txt" | head -20; exit 1; }
cmp "$out/linux.mid" "$out/windows.mid"
echo "identical: $events messages, a MIDI file of $(wc -c <"$out/linux.mid") bytes"
