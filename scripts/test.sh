#!/usr/bin/env bash
# Builds and runs every test suite: the plain build (with the session test in
# Debian's Ardour, label realhost), AddressSanitizer with
# UndefinedBehaviorSanitizer, ThreadSanitizer (concurrency tests) and
# RealtimeSanitizer (audio-thread tests); then a short run of every fuzz target
# (the address tree builds them) on its seed corpus and a few seconds of the
# soak; last the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc)
# Every tree compiles through ccache: the suites share most sources, and a
# second run rebuilds only what changed. Paths are hashed relative to the
# clone, so another clone on the same machine (CI's) reuses the cache too.
launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# The clang trees' test programs share a precompiled header: ccache answers for
# the files that use it only when told that its macros and time stamps are
# accounted for.
export CCACHE_SLOPPINESS=pch_defines,time_macros
# The sanitizer and Windows trees build their libraries as unity builds: the
# sources compiled a few to a file, so that the headers they share are parsed
# once per batch, not once per source (a third less to compile). The plain
# tree compiles each source on its own, as a user's build does, so that the
# plain suite tests what users run and every file must include what it uses;
# test files are always compiled on their own.
unity=(-DCMAKE_UNITY_BUILD=ON)
# Optimised (-O2), with line tables only for debug information: enough for a
# sanitizer's or a debugger's stack trace to name file and line, and about a
# fifth less to compile and link than full debug information.
linux=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DOSTRILON_WERROR=ON
  -DOSTRILON_TESTS=ON "${launcher[@]}")

suite() { # name, ctest label filter or "", cmake arguments...
  local name=$1 label=$2
  shift 2
  echo "=== $name ==="
  cmake -S . -B "build/$name" "${linux[@]}" "$@" >/dev/null
  cmake --build "build/$name" -j "$jobs"
  local filter=()
  [ -z "$label" ] || filter=(-L "$label")
  ctest --test-dir "build/$name" --output-on-failure -j "$jobs" "${filter[@]}"
}

# Before anything builds: the libraries' graph as CMake sees it on the plain
# tree has no circle, and each layer includes only what it may.
echo "=== dependencies ==="
# The plain tree is built by clang, whose precompiled header saves a quarter of
# its time; g++ builds the ThreadSanitizer tree and, as MinGW-w64, the Windows
# one, so both compilers see the sources with warnings as errors.
plain=(-DCMAKE_CXX_COMPILER=clang++-22)
cmake -S . -B build/plain "${linux[@]}" "${plain[@]}" --graphviz=build/plain/graph/targets.dot >/dev/null
node scripts/check_dependencies.mjs --graph build/plain/graph/targets.dot --includes .

suite plain "" "${plain[@]}"
suite asan "" "${unity[@]}" -DOSTRILON_SANITIZER=address -DCMAKE_CXX_COMPILER=clang++-22
suite tsan concurrency "${unity[@]}" -DOSTRILON_SANITIZER=thread -DOSTRILON_TEST_LABELS=concurrency
suite rtsan realtime "${unity[@]}" -DOSTRILON_SANITIZER=realtime -DCMAKE_CXX_COMPILER=clang++-22 \
  -DOSTRILON_TEST_LABELS=realtime

# Each fuzz target (built in the address tree) replays its seed corpus and
# then runs a fixed number of inputs from a fixed seed; new inputs go to a
# scratch folder, never into the corpus kept in the repository.
echo "=== fuzz ==="
fuzz_runs=${OSTRILON_FUZZ_RUNS:-1000}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for corpus in tests/fuzz/corpus/*/; do
  target=$(basename "$corpus")
  mkdir -p "$scratch/$target"
  echo "--- fuzz_$target: $fuzz_runs runs"
  "build/asan/tests/fuzz/fuzz_$target" "$scratch/$target" "$corpus" -runs="$fuzz_runs" -seed=1 -timeout=30 \
    -artifact_prefix="$scratch/" -print_final_stats=1 2>"$scratch/$target.log" ||
    { cat "$scratch/$target.log"; echo "fuzz_$target failed"; exit 1; }
  grep -E "^(Done|stat::number_of_executed_units)" "$scratch/$target.log" || true
done

echo "=== soak ==="
build/asan/bench/ostrilon_soak --seconds "${OSTRILON_SOAK_SECONDS:-5}"

# The Windows build: the same sources cross-compiled with MinGW-w64, their
# tests run under Wine in a prefix of their own that lives as long as this
# stage. Its user name lies outside ASCII, with one character beyond the 16-bit
# range, so the per-user folder and every file the tests touch have UTF-16
# names with a surrogate pair. Console programs need no display.
echo "=== windows ==="
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
for tool in x86_64-w64-mingw32-g++-posix "$wine64" "$wineserver"; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
# Optimised as the other suites, without debug information: nobody debugs
# these programs here, and it would double the time to link them.
# The plain suite's host program renders the demo that the Windows one must
# render alike.
cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" -DOSTRILON_WERROR=ON -DOSTRILON_TESTS=ON "${launcher[@]}" \
  "${unity[@]}" -DOSTRILON_LINUX_HOST="$PWD/build/plain/host/ostrilon-host" >/dev/null
cmake --build build/windows -j "$jobs"
mkdir -p "$scratch/wine/home" "$scratch/wine/tmp"
(
  # The Wine server keeps its socket in a folder under TMPDIR that outlives it:
  # here it goes with the stage's scratch folder.
  export WINEPREFIX="$scratch/wine/prefix" HOME="$scratch/wine/home" TMPDIR="$scratch/wine/tmp" WINEDEBUG=-all LANG=C.UTF-8 \
    USER=$'J\xc3\xbcrgen-\xf0\x9d\x84\x9e' WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
  unset DISPLAY WAYLAND_DISPLAY
  # One server for the whole stage: without it every test program would wait
  # for the prefix's services to start again.
  mkdir -p "$WINEPREFIX"
  "$wineserver" -p </dev/null >/dev/null 2>&1
  trap '"$wineserver" -k' EXIT
  "$wine64" wineboot -i </dev/null >/dev/null 2>&1
  # The editor's WebView2 tests put a fake of the runtime into this prefix
  # (its registry's install record and a temporary folder) and take the
  # record away again; no real runtime is installed here.
  # The tests that make real windows need a display driver: Wine's own one
  # that needs no display. Their screen has 144 DPI (a scale of 1.5). The
  # prefix's desktop started without them, so it starts again.
  "$wine64" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
  "$wine64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f </dev/null >/dev/null 2>&1
  "$wineserver" -k
  "$wineserver" -w
  "$wineserver" -p </dev/null >/dev/null 2>&1
  "$wine64" wineboot </dev/null >/dev/null 2>&1
  ctest --test-dir build/windows --output-on-failure -j "$jobs"
)
echo "All suites passed."
