#!/usr/bin/env bash
# Builds and runs every test suite: the plain build, AddressSanitizer with
# UndefinedBehaviorSanitizer, ThreadSanitizer (concurrency tests) and
# RealtimeSanitizer (audio-thread tests).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc)

suite() { # name, ctest label filter or "", cmake arguments...
  local name=$1 label=$2
  shift 2
  echo "=== $name ==="
  cmake -S . -B "build/$name" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "build/$name" -j "$jobs"
  local filter=()
  [ -z "$label" ] || filter=(-L "$label")
  ctest --test-dir "build/$name" --output-on-failure -j "$jobs" "${filter[@]}"
}

suite plain ""
suite asan "" -DOSTRILON_SANITIZER=address
suite tsan concurrency -DOSTRILON_SANITIZER=thread -DOSTRILON_TEST_LABELS=concurrency
suite rtsan realtime -DOSTRILON_SANITIZER=realtime -DCMAKE_CXX_COMPILER=clang++-22 -DOSTRILON_TEST_LABELS=realtime
echo "All suites passed."
