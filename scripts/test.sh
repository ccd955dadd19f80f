#!/usr/bin/env bash
# Builds and runs every test suite: the plain build (with the session test in
# Debian's Ardour, label realhost), AddressSanitizer with
# UndefinedBehaviorSanitizer, ThreadSanitizer (concurrency tests) and
# RealtimeSanitizer (audio-thread tests); then a short run of every fuzz target
# on its seed corpus and a few seconds of the soak.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc)
# Every tree compiles through ccache: the suites share most sources, and a
# second run rebuilds only what changed.
launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

suite() { # name, ctest label filter or "", cmake arguments...
  local name=$1 label=$2
  shift 2
  echo "=== $name ==="
  cmake -S . -B "build/$name" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRILON_WERROR=ON "${launcher[@]}" "$@" >/dev/null
  cmake --build "build/$name" -j "$jobs"
  local filter=()
  [ -z "$label" ] || filter=(-L "$label")
  ctest --test-dir "build/$name" --output-on-failure -j "$jobs" "${filter[@]}"
}

suite plain ""
suite asan "" -DOSTRILON_SANITIZER=address -DCMAKE_CXX_COMPILER=clang++-22
suite tsan concurrency -DOSTRILON_SANITIZER=thread -DOSTRILON_TEST_LABELS=concurrency
suite rtsan realtime -DOSTRILON_SANITIZER=realtime -DCMAKE_CXX_COMPILER=clang++-22 -DOSTRILON_TEST_LABELS=realtime

# Each fuzz target replays its seed corpus and then runs a fixed number of
# inputs from a fixed seed; new inputs go to a scratch folder, never into the
# corpus kept in the repository.
echo "=== fuzz ==="
cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRILON_WERROR=ON "${launcher[@]}" -DOSTRILON_SANITIZER=fuzzer \
  -DCMAKE_CXX_COMPILER=clang++-22 >/dev/null
cmake --build build/fuzz --target fuzz_targets -j "$jobs"
fuzz_runs=${OSTRILON_FUZZ_RUNS:-1000}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for corpus in tests/fuzz/corpus/*/; do
  target=$(basename "$corpus")
  mkdir -p "$scratch/$target"
  echo "--- fuzz_$target: $fuzz_runs runs"
  "build/fuzz/tests/fuzz/fuzz_$target" "$scratch/$target" "$corpus" -runs="$fuzz_runs" -seed=1 -timeout=30 \
    -artifact_prefix="$scratch/" -print_final_stats=1 2>"$scratch/$target.log" ||
    { cat "$scratch/$target.log"; echo "fuzz_$target failed"; exit 1; }
  grep -E "^(Done|stat::number_of_executed_units)" "$scratch/$target.log" || true
done

echo "=== soak ==="
build/asan/bench/ostrilon_soak --seconds "${OSTRILON_SOAK_SECONDS:-5}"
echo "All suites passed."
